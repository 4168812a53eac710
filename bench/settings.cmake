lexafy_benchmark(NAME bench_settings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_settings.cpp
  DEPS lexafy_test_fixtures lexafy_settings
)
target_compile_definitions(bench_settings PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
