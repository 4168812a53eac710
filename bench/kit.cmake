lexafy_benchmark(NAME bench_kit SOURCES bench_kit.cpp DEPS lexafy_kit)
