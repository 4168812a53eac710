# Speech, playback and the notification centre. libmp3lame (a test-only package) encodes the MP3
# the decoding benchmark plays.
find_library(LEXAFY_MP3LAME mp3lame REQUIRED)
lexafy_benchmark(NAME bench_media SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_media.cpp DEPS lexafy_media lexafy_services ${LEXAFY_MP3LAME})
