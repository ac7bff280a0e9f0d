# The editor process: its mirror, edit sender and start-up checks without a
# display, and the real swivelo-editor executable on a stand-in host window.
add_executable(swivelo_editor_process_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/EditorAppTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/EditorEditSenderTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/EditorEnvironmentTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/EditorFramePacerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/EditorMirrorTest.cpp)
target_include_directories(swivelo_editor_process_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(swivelo_editor_process_tests PRIVATE swivelo_editor_process swivelo_engine_test_support GTest::gtest_main)
gtest_discover_tests(swivelo_editor_process_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "${SWIVELO_TEST_ENVIRONMENT}" LABELS product)

# The executable itself: only the channel and Xlib here, as in a host.
add_executable(swivelo_editor_process_window_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/EditorAppWindowTest.cpp)
target_include_directories(swivelo_editor_process_window_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(swivelo_editor_process_window_tests PRIVATE swivelo_editor_channel GTest::gtest_main X11::X11 X11::Xtst)
target_compile_definitions(swivelo_editor_process_window_tests PRIVATE
  SWIVELO_EDITOR_EXECUTABLE="$<TARGET_FILE:swivelo_editor_executable>")
add_dependencies(swivelo_editor_process_window_tests swivelo_editor_executable)
swivelo_add_gui_tests(swivelo_editor_process_window_tests)

# The editor process's parts inside the test's own process, on real windows
# under a display: the nesting its sessions' teardown waits on.
add_executable(swivelo_editor_session_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/EditorAppNestedLoopTest.cpp)
target_include_directories(swivelo_editor_session_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(swivelo_editor_session_tests PRIVATE swivelo_editor_process swivelo_gui_test_support)
swivelo_add_gui_tests(swivelo_editor_session_tests)
