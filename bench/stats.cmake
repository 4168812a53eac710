lexafy_benchmark(NAME bench_stats
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_stats.cpp
  DEPS lexafy_test_fixtures lexafy_stats
)
target_compile_definitions(bench_stats PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
# The rows read colours, icons and texts from the bundle.
add_dependencies(bench_stats lexafy_colors lexafy_icons lexafy_strings lexafy_resources_plists)
