# A CSV file of 1,000,000 rows imported through the import screen over the large learning
# database: the time and the process's peak memory.
lexafy_benchmark(NAME bench_large_import
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_large_import.cpp
  DEPS lexafy_test_fixtures lexafy_transfer_screens lexafy_archive
)
target_compile_definitions(bench_large_import PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
add_dependencies(bench_large_import lexafy_colors lexafy_icons lexafy_strings lexafy_resources_plists)
