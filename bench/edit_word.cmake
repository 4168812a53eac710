lexafy_benchmark(NAME bench_edit_word
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_edit_word.cpp
  DEPS lexafy_test_fixtures lexafy_words
)
target_compile_definitions(bench_edit_word PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
