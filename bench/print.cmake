# The printable word list: the PDF of a word list with pictures.
lexafy_benchmark(NAME bench_print SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_print.cpp
  DEPS lexafy_transfer_pdf lexafy_repository lexafy_settings lexafy_kit lexafy_test_fixtures)
