lexafy_benchmark(NAME bench_upgrade
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_upgrade.cpp
  DEPS lexafy_test_fixtures lexafy_shell
)
target_compile_definitions(bench_upgrade PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
# The screens read colours, icons, texts and plists from the bundle.
add_dependencies(bench_upgrade lexafy_colors lexafy_icons lexafy_strings lexafy_resources_plists)
