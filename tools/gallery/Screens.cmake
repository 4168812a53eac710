# The second gallery: lists, forms, sheets and alerts built from view controllers.
lexafy_executable(NAME gallery_screens
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScreensMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GalleryScreens.cpp
  DEPS lexafy_kit lexafy_gallery_common
)
