# The import screens offscreen over the large learning database: a CSV list of 20,000 words, a
# keystroke, imports with and without media, and the package screen.
pkg_check_modules(SQLITE3_BENCH_SCREENS REQUIRED IMPORTED_TARGET sqlite3)
lexafy_benchmark(NAME bench_import_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_import_screens.cpp
  DEPS lexafy_bench_learning_database lexafy_transfer_screens lexafy_archive PkgConfig::SQLITE3_BENCH_SCREENS
)
target_compile_definitions(bench_import_screens PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
add_dependencies(bench_import_screens lexafy_colors lexafy_icons lexafy_strings lexafy_resources_plists)
