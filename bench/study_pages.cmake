lexafy_benchmark(NAME bench_study_pages
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_study_pages.cpp
  DEPS lexafy_test_fixtures lexafy_study
)
target_compile_definitions(bench_study_pages PRIVATE LEXAFY_BENCH_BUNDLE="${LEXAFY_BUNDLE_DIR}")
