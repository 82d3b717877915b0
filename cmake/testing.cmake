find_package(GTest REQUIRED)
include(GoogleTest)

# What a build that only runs tests needs to build by default: tools/test leaves the benchmarks out of the
# sanitizer builds, and the suites without the label out of the thread-sanitizer build (-DTESSARY_SUITES=threads).
option(TESSARY_BENCHMARKS "Build the benchmarks by default" ON)
set(TESSARY_SUITES "" CACHE STRING "Build only the test suites with this label by default (empty: all)")

# tessary_test(name LABEL label... SOURCES ... LIBS ... [TIMEOUT seconds])
# One GoogleTest executable; each of its cases is a ctest test of its own (named name.Suite.Case), so that
# ctest runs the cases side by side, each with the labels and the time limit given here.
function(tessary_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(TESSARY_SUITES AND NOT TESSARY_SUITES IN_LIST T_LABEL)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  tessary_level_flags(${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  # The cases are listed when ctest starts, not at build time, so that a build never runs a test program.
  gtest_discover_tests(${name}
    TEST_PREFIX ${name}.
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # PROPERTIES would split a list of labels into separate arguments, so the labels are set by a script that
  # ctest reads after the list of cases (TEST_INCLUDE_FILES are read in the order they were added); a program
  # that was not built has no list.
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABEL}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
endfunction()

# tessary_bench(name SOURCES ... LIBS ...): a Google Benchmark program, built but not run by ctest.
function(tessary_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  if(NOT TESSARY_BENCHMARKS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  tessary_level_flags(${name})
  # build/bench/<name>/ is the benchmark's build folder, so the program gets a suffix.
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}_bench RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
