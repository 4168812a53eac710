lexafy_benchmark(NAME bench_categories
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_categories.cpp
  DEPS lexafy_categories
)
target_compile_definitions(bench_categories PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
