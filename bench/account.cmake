lexafy_benchmark(NAME bench_account
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_account.cpp
  DEPS lexafy_account_ui
)
target_compile_definitions(bench_account PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
