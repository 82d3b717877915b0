find_package(GTest REQUIRED)

# tessary_test(name LABEL label SOURCES ... LIBS ...)
# One GoogleTest executable registered with ctest under the given label.
function(tessary_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  tessary_level_flags(${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
endfunction()

# tessary_bench(name SOURCES ... LIBS ...): a Google Benchmark program, built but not run by ctest.
function(tessary_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  tessary_level_flags(${name})
  # build/bench/<name>/ is the benchmark's build folder, so the program gets a suffix.
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}_bench RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
