lexafy_benchmark(NAME bench_base
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_base.cpp
  DEPS lexafy_base
)
