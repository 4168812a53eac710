lexafy_benchmark(NAME bench_core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_core.cpp
  DEPS lexafy_core
)
