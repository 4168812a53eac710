lexafy_benchmark(NAME bench_stats
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_stats.cpp
  DEPS lexafy_bench_learning_database lexafy_stats
)
target_compile_definitions(bench_stats PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
