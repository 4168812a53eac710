lexafy_benchmark(NAME bench_big_category
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_big_category.cpp
  DEPS lexafy_test_fixtures lexafy_categories
)
target_compile_definitions(bench_big_category PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
