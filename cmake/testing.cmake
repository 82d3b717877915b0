find_package(GTest REQUIRED)
include(GoogleTest)

# What a build that only runs tests needs to build by default: tools/test leaves the benchmarks out of the
# sanitizer builds, and the suites without the label out of the thread-sanitizer build (-DTESSARY_SUITES=threads).
option(TESSARY_BENCHMARKS "Build the benchmarks by default" ON)
set(TESSARY_SUITES "" CACHE STRING "Build only the test suites with this label by default (empty: all)")

# tessary_test_support: the helpers of tests/support, which every suite and benchmark links. Its compiled parts
# use the C++ and POSIX libraries alone, so a benchmark links it without GoogleTest; the headers that need more
# (GoogleTest in levels.h, Xlib in x_host.h, a subsystem in fake_processor.h, message_boxes.h, worker_progress.h
# and the like) are header-only and take it from the program that includes them. An installation links this
# build's stand-ins, so the library names the build (TESSARY_BUILD_DIR) and is built after them.
set(TESSARY_TEST_SUPPORT_DIR ${PROJECT_SOURCE_DIR}/tests/support)
add_library(tessary_test_support STATIC)
foreach(part convolution_reference fft_reference installation temp_root x_server)
  target_sources(tessary_test_support PRIVATE ${TESSARY_TEST_SUPPORT_DIR}/${part}.cpp)
endforeach()
target_include_directories(tessary_test_support PUBLIC ${TESSARY_TEST_SUPPORT_DIR})
target_compile_definitions(tessary_test_support PUBLIC TESSARY_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(tessary_test_support tessary_cudart tessary_cufft tessary_nvapi tessary_nvcuda)

# tessary_bench_support: what the benchmarks share beyond the test support (bench/support: the RATIO lines, runs
# of host calls, the median of their repetitions). Header-only; it takes Google Benchmark from the program that includes it.
add_library(tessary_bench_support INTERFACE)
target_include_directories(tessary_bench_support INTERFACE ${PROJECT_SOURCE_DIR}/bench/support)
target_link_libraries(tessary_bench_support INTERFACE tessary_test_support)

# tessary_test(name LABEL label... SOURCES ... LIBS ... [TIMEOUT seconds])
# One GoogleTest executable; each of its cases is a ctest test of its own (named name.Suite.Case), so that
# ctest runs the cases side by side, each with the labels and the time limit given here.
function(tessary_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(TESSARY_SUITES AND NOT TESSARY_SUITES IN_LIST T_LABEL)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} tessary_test_support GTest::gtest GTest::gtest_main)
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

# tessary_bench(name SOURCES ... LIBS ...): a Google Benchmark program, built but not run by ctest, with the
# benchmark and test support libraries (host calls, signals, installations) linked.
function(tessary_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  if(NOT TESSARY_BENCHMARKS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_link_libraries(${name} PRIVATE ${B_LIBS} tessary_bench_support benchmark::benchmark)
  tessary_level_flags(${name})
  # build/bench/<name>/ is the benchmark's build folder, so the program gets a suffix.
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}_bench RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
