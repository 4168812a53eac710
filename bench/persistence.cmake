lexafy_benchmark(NAME bench_persistence
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_persistence.cpp
  DEPS lexafy_persistence
)
target_compile_definitions(bench_persistence PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
