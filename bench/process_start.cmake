lexafy_benchmark(NAME bench_process_start
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_process_start.cpp
  DEPS lexafy_test_fixtures
)
# Starts the application itself, which finds its bundle beside it; the words come from the seed.
target_compile_definitions(bench_process_start PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}" LEXAFY_APP_BINARY="$<TARGET_FILE:lexafy>")
add_dependencies(bench_process_start lexafy lexafy_seed_database)
