lexafy_benchmark(NAME bench_browse
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_browse.cpp
  DEPS lexafy_bench_learning_database lexafy_study
)
target_compile_definitions(bench_browse PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
