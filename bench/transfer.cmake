# The import and export formats: package reading and word building, CSV parsing, category files.
pkg_check_modules(SQLITE3_BENCH REQUIRED IMPORTED_TARGET sqlite3)
lexafy_benchmark(NAME bench_transfer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_transfer.cpp
  DEPS lexafy_transfer lexafy_archive lexafy_repository lexafy_kit PkgConfig::SQLITE3_BENCH)
