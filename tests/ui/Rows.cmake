lexafy_test(NAME ui_rows_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ActionFabTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShowcaseTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DailyGoalIncreaseDialogTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RowControlsTests.cpp
  DEPS lexafy_ui lexafy_services
)
