# Shared helpers for the project's own targets.

set(LEXAFY_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# GCC 12 reports false -Wrestrict and -Wmaybe-uninitialized errors (string concatenation, variants)
# in optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND LEXAFY_WARNINGS -Wno-restrict -Wno-maybe-uninitialized)
endif()
set(LEXAFY_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# The linker: mold where installed, else lld, else the compiler's default. Sanitizer builds link
# large debug objects, and the test programs are many; the faster linkers take a fraction of the
# time. LEXAFY_LINKER picks one by hand (mold, lld, gold, bfd or "default").
set(LEXAFY_LINKER "auto" CACHE STRING "Linker: auto, mold, lld, gold, bfd or default")
if(LEXAFY_LINKER STREQUAL "auto")
  include(CheckLinkerFlag)
  foreach(candidate mold lld)
    check_linker_flag(CXX -fuse-ld=${candidate} LEXAFY_HAS_LINKER_${candidate})
    if(LEXAFY_HAS_LINKER_${candidate})
      set(LEXAFY_USED_LINKER ${candidate})
      break()
    endif()
  endforeach()
elseif(NOT LEXAFY_LINKER STREQUAL "default")
  set(LEXAFY_USED_LINKER ${LEXAFY_LINKER})
endif()
if(LEXAFY_USED_LINKER)
  message(STATUS "Linker: ${LEXAFY_USED_LINKER}")
  add_link_options(-fuse-ld=${LEXAFY_USED_LINKER})
endif()

# Debug information is most of a sanitizer build's size (each test program carries its own copy,
# about 200 MB): the linker writes it compressed, and debuggers read it as before.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:--compress-debug-sections=zlib" LEXAFY_HAS_COMPRESSED_DEBUG)
if(LEXAFY_HAS_COMPRESSED_DEBUG)
  add_link_options(LINKER:--compress-debug-sections=zlib)
endif()

# No precompiled headers: measured with GCC 12 on the sanitizer build, a header set of the test
# programs (standard library, GoogleTest, the kit's window and driver) precompiles to about 130 MB,
# and loading it costs each source about what parsing those headers costs, so a target paid the
# precompilation (10 to 20 s) and won nothing back. The compile time of the tests is template
# instantiation under the sanitizers, which a precompiled header does not save.

function(lexafy_target_options target)
  target_compile_options(${target} PRIVATE ${LEXAFY_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(LEXAFY_SANITIZE)
    target_compile_options(${target} PRIVATE ${LEXAFY_SANITIZER_FLAGS})
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# lexafy_library(NAME name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
function(lexafy_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  lexafy_target_options(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # Remembered for the header check: the headers in this folder belong to this library.
  set_property(GLOBAL APPEND PROPERTY LEXAFY_LIBRARY_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY LEXAFY_LIBRARIES_IN_${CMAKE_CURRENT_SOURCE_DIR} ${ARG_NAME})
endfunction()

# lexafy_executable(NAME name SOURCES ... [DEPS ...])
function(lexafy_executable)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  lexafy_target_options(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
endfunction()

# lexafy_test(NAME name SOURCES ... [DEPS ...]): one GoogleTest executable, one CTest entry.
function(lexafy_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  lexafy_target_options(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES
    ENVIRONMENT "LEXAFY_BUNDLE=${LEXAFY_BUNDLE_DIR};QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# lexafy_benchmark(NAME name SOURCES ... [DEPS ...])
function(lexafy_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  lexafy_target_options(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Adds every sub-folder of the current source folder that has a CMakeLists.txt of its own.
function(lexafy_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# The header check: every header of every lexafy_library compiles on its own. Each header gets a
# generated one-line source that includes it and nothing else, compiled against the usage
# requirements of the libraries of its folder (their public dependencies only), with the project's
# warnings and no precompiled header, so a header that leans on an include it does not write fails
# the build. A header belongs to the nearest folder above it that has a library; sub-folders
# without a CMakeLists.txt of their own (such as detail/) belong to their parent. Call once, after
# every folder has been added.
function(lexafy_add_header_check)
  get_property(dirs GLOBAL PROPERTY LEXAFY_LIBRARY_DIRS)
  list(REMOVE_DUPLICATES dirs)
  add_custom_target(header_check)
  foreach(dir IN LISTS dirs)
    get_property(libraries GLOBAL PROPERTY LEXAFY_LIBRARIES_IN_${dir})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
    set(sources)
    foreach(header IN LISTS headers)
      # Skip headers of a sub-folder that is a build folder of its own.
      cmake_path(GET header PARENT_PATH folder)
      set(owned TRUE)
      while(NOT folder STREQUAL dir)
        if(EXISTS ${folder}/CMakeLists.txt)
          set(owned FALSE)
          break()
        endif()
        cmake_path(GET folder PARENT_PATH folder)
      endwhile()
      # Private headers (name_p.h) belong to their library's own sources, which compile them with the
      # library's private dependencies; only public headers must stand alone.
      if(NOT owned OR header MATCHES "_p\\.h$")
        continue()
      endif()
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
      # A header whose own source file includes it before anything else is already compiled alone
      # there, so checking it again only costs time.
      cmake_path(REPLACE_EXTENSION header LAST_ONLY .cpp OUTPUT_VARIABLE own_source)
      if(EXISTS ${own_source})
        file(STRINGS ${own_source} first_include REGEX "^#include " LIMIT_COUNT 1)
        cmake_path(GET header FILENAME header_name)
        if(first_include MATCHES "^#include [\"<](${relative}|${header_name})[\">]")
          continue()
        endif()
      endif()
      set(source ${CMAKE_BINARY_DIR}/header_check/${relative}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${relative}\"\n" @ONLY)
      list(APPEND sources ${source})
    endforeach()
    if(NOT sources)
      continue()
    endif()
    list(GET libraries 0 first)
    set(check ${first}_header_check)
    add_library(${check} OBJECT ${sources})
    # No debug information: nothing runs these objects, and it is a good part of their cost.
    target_compile_options(${check} PRIVATE ${LEXAFY_WARNINGS} -g0)
    target_link_libraries(${check} PRIVATE ${libraries})
    add_dependencies(header_check ${check})
  endforeach()
endfunction()
