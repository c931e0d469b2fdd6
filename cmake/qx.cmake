# The time limit of a test, in seconds: a few minutes, well above what the slowest shard takes under
# the sanitizers on a loaded machine.
set(QX_TEST_TIMEOUT 300)

# qx_library(NAME SOURCES... [DEPS libs...])
function(qx_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# qx_test(NAME LABEL label [SHARDS n] SOURCES... DEPS libs...): one GoogleTest program, labelled by
# its folder, run by ctest as `n` shards (default 4) of one process each. Under the sanitizers a
# process costs about a second to start, more than most of its tests, so a process per test case
# would make the suite's time grow with the number of cases rather than with their work.
function(qx_test name)
  if(NOT QX_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "LABEL;SHARDS" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SHARDS)
    set(A_SHARDS 4)
  endif()
  # Each test program runs with a home and XDG folders of its own, never the account's.
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/platform/testing/tests/own_home.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
  # A test's own code is mostly GoogleTest's expansions, where -O3 spends a third of the tree's
  # build and times nothing: what the tests time is in the libraries, built as configured.
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    target_compile_options(${name} PRIVATE -O1)
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(shard RANGE ${last})
    # Each case's start is printed (ctest shows it only for a shard that failed), so a shard
    # stopped at its time limit names the case it was in.
    add_test(NAME ${name}/${shard} COMMAND ${name})
    # A shard that hangs fails instead of holding the suite.
    set_tests_properties(${name}/${shard} PROPERTIES LABELS ${A_LABEL} TIMEOUT ${QX_TEST_TIMEOUT}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# qx_benchmark(NAME SOURCES... DEPS libs...): a Google Benchmark program, built with QX_BENCHMARKS.
function(qx_benchmark name)
  if(NOT QX_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark_main)
endfunction()

# A benchmark that times a program in its real Qt window: built with the Qt front end only, its
# pictures compiled in as the program's are.
function(qx_window_benchmark name)
  if(NOT TARGET qx_qt)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PICTURES" ${ARGN})
  qx_benchmark(${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS} qx_qt)
  if(TARGET ${name} AND A_PICTURES)
    qt_add_resources(${name} ${name}_pictures PREFIX /pictures FILES ${A_PICTURES})
  endif()
endfunction()
