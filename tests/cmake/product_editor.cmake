# The editor's window half, the about screen and the product editor, on real
# windows under a display (Xvfb in CI) with a stand-in host window.
add_executable(swivelo_product_editor_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/AudioEditorWindowTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/SplashTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/VstPluginGuiTest.cpp)
target_link_libraries(swivelo_product_editor_tests PRIVATE swivelo_product_editor swivelo_gui_test_support swivelo_engine_test_support)
swivelo_add_gui_tests(swivelo_product_editor_tests)

# The screenshot tool runs as a host would run the editor and checks that the
# PNG it wrote is the editor's size.
add_test(NAME gui.Screenshot.WritesTheWholeEditor
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-with-display.sh $<TARGET_FILE:swivelo_screenshot>
    ${CMAKE_BINARY_DIR}/editor-screenshot.png --program 12)
set_tests_properties(gui.Screenshot.WritesTheWholeEditor PROPERTIES PASS_REGULAR_EXPRESSION "499 x 669")

# Without any display the product editor must still load, route and refuse
# to open; no toolkit test main here, since the toolkit cannot start.
add_executable(swivelo_product_editor_nodisplay_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/VstPluginGuiNoDisplayTest.cpp)
target_link_libraries(swivelo_product_editor_nodisplay_tests PRIVATE swivelo_product_editor swivelo_engine_test_support GTest::gtest_main)
add_test(NAME gui.VstPluginGui.WithoutADisplay
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    $<TARGET_FILE:swivelo_product_editor_nodisplay_tests>)
set_tests_properties(gui.VstPluginGui.WithoutADisplay PROPERTIES FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

# The audio thread's calls into the product editor allocate nothing; its own
# executable, since the real-time tests' one allocation counter replaces the
# allocation functions.
add_executable(swivelo_product_editor_realtime_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/realtime/AllocationCounter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/VstPluginGuiRealtimeTest.cpp)
target_link_libraries(swivelo_product_editor_realtime_tests PRIVATE swivelo_product_editor swivelo_gui_test_support)
swivelo_add_gui_tests(swivelo_product_editor_realtime_tests)
