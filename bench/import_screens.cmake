# The import screens offscreen over the large learning database: a CSV list of 20,000 words, a
# keystroke, imports with and without media, and the package screen.
lexafy_benchmark(NAME bench_import_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_import_screens.cpp
  DEPS lexafy_test_fixtures lexafy_transfer_screens lexafy_archive
)
target_compile_definitions(bench_import_screens PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
add_dependencies(bench_import_screens lexafy_colors lexafy_icons lexafy_strings lexafy_resources_plists)
