lexafy_benchmark(NAME bench_kit2
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_kit2.cpp
  DEPS lexafy_kit
)
