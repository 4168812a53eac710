# Scrolling, lists, text input, controls, view controllers and presentation.
target_sources(lexafy_kit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ScrollView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableViewCell.cpp
)
target_sources(lexafy_kit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TabBarController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Presentation.cpp
)
target_sources(lexafy_kit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextInput.cpp
)
target_sources(lexafy_kit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ValueControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Indicators.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimePicker.cpp
)
target_sources(lexafy_kit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlertController.cpp
)
target_sources(lexafy_kit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CollectionView.cpp
)
