lexafy_benchmark(NAME bench_services
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_services.cpp
  DEPS lexafy_services
)
