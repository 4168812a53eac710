lexafy_benchmark(NAME bench_browse
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_browse.cpp
  DEPS lexafy_test_fixtures lexafy_study
)
target_compile_definitions(bench_browse PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
