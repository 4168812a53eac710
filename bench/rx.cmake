lexafy_benchmark(NAME bench_rx
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_rx.cpp
  DEPS lexafy_rx
)
