lexafy_benchmark(NAME bench_real_words
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_real_words.cpp
  DEPS lexafy_test_fixtures lexafy_words
)
# The words come from the seed database of the bundle.
target_compile_definitions(bench_real_words PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
add_dependencies(bench_real_words lexafy_seed_database)
