lexafy_benchmark(NAME bench_settings_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_settings_screens.cpp
  DEPS lexafy_test_fixtures lexafy_settings_ui
)
target_compile_definitions(bench_settings_screens PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
