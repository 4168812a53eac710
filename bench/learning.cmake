lexafy_benchmark(NAME bench_learning
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_learning.cpp
  DEPS lexafy_learning_rules
)
