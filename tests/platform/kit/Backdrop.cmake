# The frosted backdrop's blur; reads the bitmap backend's blur count, so it sees Qt's headers.
find_package(Qt6 REQUIRED COMPONENTS Gui)
lexafy_test(NAME kit_backdrop_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BackdropBlurTests.cpp
  DEPS lexafy_kit Qt6::Gui
)
