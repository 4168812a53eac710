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
    # Sanitizer programs link without position independence: each check of the undefined-behaviour
    # sanitizer keeps a pointer to its source location, and a position-independent program relocates
    # millions of them (about 85 MB of relocations in a test program) at every start. CTest starts
    # a process per test, so that start-up was most of the suite's time.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -no-pie)
    endif()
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

# The environment every test runs in: the bundle folder, Qt without a display, and the sanitizers'
# reports. Read when a test is added, since the bundle folder is set after this file.
function(lexafy_test_environment out)
  set(${out}
    "LEXAFY_BUNDLE=${LEXAFY_BUNDLE_DIR}"
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1"
    PARENT_SCOPE)
endfunction()
# The longest a single test may run before CTest stops it and names it (sanitizer build, a loaded
# machine); a program may ask for more with TIMEOUT.
set(LEXAFY_TEST_TIMEOUT 300)

# The labels of the tests in the current folder: each part of its path below tests/ (or below the
# project, for tests kept beside their sources), so that `ctest -L words` runs the tests under
# tests/words and `ctest -L rx` (or `-L platform`) those under tests/platform/rx.
function(lexafy_test_labels out)
  set(base ${PROJECT_SOURCE_DIR}/tests)
  cmake_path(IS_PREFIX base "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE inside_tests)
  if(NOT inside_tests)
    set(base ${PROJECT_SOURCE_DIR})
  endif()
  file(RELATIVE_PATH relative ${base} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" ";" labels "${relative}")
  set(${out} ${labels} PARENT_SCOPE)
endfunction()

# lexafy_test_properties(TESTS test... [TIMEOUT seconds]): the environment, labels and timeout of
# tests added by hand with add_test.
function(lexafy_test_properties)
  cmake_parse_arguments(ARG "" "TIMEOUT" "TESTS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${LEXAFY_TEST_TIMEOUT})
  endif()
  lexafy_test_labels(labels)
  lexafy_test_environment(environment)
  set_tests_properties(${ARG_TESTS} PROPERTIES
    ENVIRONMENT "${environment}" LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# lexafy_test(NAME name SOURCES ... [DEPS ...] [TIMEOUT seconds]): one GoogleTest executable; each of
# its tests is a CTest entry of its own (`ctest -N` lists them), labelled by folder.
#
# The tests are listed when CTest runs (the program's --gtest_list_tests, again only after it was
# rebuilt), not after every link, so a build does not start each sanitizer program. The properties
# that are lists (environment, labels) cannot pass through gtest_discover_tests' PROPERTIES, which
# splits them; a second file, included after the listing, sets them on the listed tests.
include(GoogleTest)
function(lexafy_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  lexafy_target_options(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock lexafy_test_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${LEXAFY_TEST_TIMEOUT})
  endif()
  # Listing a program's tests checks nothing, so it runs without the leak check, which costs a
  # sanitizer program more at exit than the listing itself (the tests set their own options).
  set(listing_file ${CMAKE_BINARY_DIR}/lexafy_test_listing.cmake)
  if(NOT EXISTS ${listing_file})
    file(WRITE ${listing_file} "set(ENV{ASAN_OPTIONS} \"detect_leaks=0\")\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${listing_file})
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_LIST ${ARG_NAME}_TESTS)
  lexafy_test_labels(labels)
  lexafy_test_environment(environment)
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_properties.cmake)
  file(CONFIGURE OUTPUT ${properties_file} CONTENT [==[
if(NOT "${@ARG_NAME@_TESTS}" STREQUAL "")
  set_tests_properties(${@ARG_NAME@_TESTS} PROPERTIES
    ENVIRONMENT "@environment@"
    LABELS "@labels@"
    TIMEOUT @ARG_TIMEOUT@)
endif()
]==] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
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
