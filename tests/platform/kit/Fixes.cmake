# Hard line breaks, drawn lines and desktop key routing; the host tests feed it Qt events.
find_package(Qt6 REQUIRED COMPONENTS Gui)
lexafy_test(NAME kit_host_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LineBreakAndHostTests.cpp
  DEPS lexafy_kit Qt6::Gui
)
