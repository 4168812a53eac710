# The import and export formats: package reading and word building, CSV parsing, category files.
lexafy_benchmark(NAME bench_transfer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_transfer.cpp
  DEPS lexafy_transfer lexafy_archive lexafy_repository lexafy_kit lexafy_test_fixtures)
