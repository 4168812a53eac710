# Drags, wheel turns and keys as the learner sends them: controls in lists, settling wheels,
# desktop key texts, screens uncovered by a pop, keyboard focus moving between fields. The key tests
# feed the host Qt events.
find_package(Qt6 REQUIRED COMPONENTS Gui)
lexafy_test(NAME kit_input_routing_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InputRoutingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FocusOrderTests.cpp
  DEPS lexafy_kit Qt6::Gui
)
