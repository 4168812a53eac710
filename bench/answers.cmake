lexafy_benchmark(NAME bench_answers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_answers.cpp
  DEPS lexafy_test_fixtures
)
