# The editor's controls and the pointer layer: GUI tests on real windows,
# under Xvfb when no display is set (see tests/cmake/editor.cmake).
find_package(X11 REQUIRED)
add_executable(swivelo_controls_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/KnobDragTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/ButtonTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/EditorButtonsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/HorizontalSwitchTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/InfoLabelTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/KnobTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/LabelTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/MenuTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/pointer/PlainPointerLayerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/pointer/X11PointerLayerTest.cpp)
target_link_libraries(swivelo_controls_tests PRIVATE swivelo_gui_test_support X11::Xtst X11::Xfixes)
# The registration helper comes from editor.cmake, which sorts after this
# fragment: register once the whole directory is read.
cmake_language(DEFER CALL swivelo_add_gui_tests swivelo_controls_tests)
