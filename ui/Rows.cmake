# Rows and controls of the list framework: main action button, coach marks, progress views,
# segmented controls, selectable buttons and every row kind.
target_sources(lexafy_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ActionFab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShowcaseView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ButtonRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayoutRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToggleRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ValueRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextEntryRows.cpp
)
target_link_libraries(lexafy_ui PUBLIC lexafy_services)
target_sources(lexafy_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ActionFabRows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgressViews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChipsRow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectableButtons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SegmentedControls.cpp
)
target_sources(lexafy_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DailyGoalIncreaseDialog.cpp
)
target_link_libraries(lexafy_ui PUBLIC lexafy_learning)
target_sources(lexafy_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RateAppController.cpp
)
