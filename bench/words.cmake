lexafy_benchmark(NAME bench_words
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_words.cpp
  DEPS lexafy_test_fixtures lexafy_words
)
target_compile_definitions(bench_words PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
