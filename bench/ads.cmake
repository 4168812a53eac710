lexafy_benchmark(NAME bench_ads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_ads.cpp
  DEPS lexafy_shell
)
target_compile_definitions(bench_ads PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
