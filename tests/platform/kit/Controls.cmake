# Tests of scrolling, lists, text input, controls and view controllers.
lexafy_test(NAME kit_controls_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScrollViewTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableViewTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewControllerTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextInputTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CollectionViewTests.cpp
  DEPS lexafy_kit
)
