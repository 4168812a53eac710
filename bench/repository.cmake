lexafy_benchmark(NAME bench_repository
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_repository.cpp
  DEPS lexafy_test_fixtures
)
