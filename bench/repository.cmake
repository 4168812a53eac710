add_library(lexafy_bench_learning_database STATIC ${CMAKE_CURRENT_LIST_DIR}/LearningDatabase.cpp)
lexafy_target_options(lexafy_bench_learning_database)
target_link_libraries(lexafy_bench_learning_database PUBLIC lexafy_repository)

lexafy_benchmark(NAME bench_repository
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_repository.cpp
  DEPS lexafy_bench_learning_database
)
