# The waveform editor: model, commands, pointer editing and drawing, with real
# windows and real OpenGL under Xvfb.
add_executable(swivelo_waveeditor_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/WaveControlTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/WaveControlCommandsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/WaveControlGlCanvasTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/WaveControlDrawingTest.cpp)
target_include_directories(swivelo_waveeditor_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/gui)
target_link_libraries(swivelo_waveeditor_tests PRIVATE swivelo_gui_test_support swivelo_test_support)
swivelo_add_gui_tests(swivelo_waveeditor_tests)
