lexafy_benchmark(NAME bench_category_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_category_screens.cpp
  DEPS lexafy_test_fixtures lexafy_categories
)
target_compile_definitions(bench_category_screens PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
