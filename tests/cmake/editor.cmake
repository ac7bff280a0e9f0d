# GUI test support: a test main that starts the toolkit (after gtest has read
# its flags, so listing the tests needs no display), a logging assert handler
# and a bounded event pump. Any GUI test executable can link it.
add_library(swivelo_gui_test_support STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/support/gui/GuiTestMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/gui/GuiTestSupport.cpp)
target_include_directories(swivelo_gui_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(swivelo_gui_test_support PUBLIC swivelo_editor GTest::gtest)

# Registers a GUI test executable with ctest: every test runs under
# tests/run-with-display.sh, on Xvfb when no display is set; the listing
# that discovers them runs without one.
function(swivelo_add_gui_tests target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/run-with-display.sh)
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    TEST_PREFIX "gui."
    PROPERTIES ENVIRONMENT "GTEST_DEATH_TEST_STYLE=threadsafe" LABELS gui
    ${ARGN})
endfunction()

add_executable(swivelo_editor_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/AudioEditorTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/PendingValueTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/WindowStyleTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/WxWindowTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/AudioControlTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/StringConverterTest.cpp)
target_link_libraries(swivelo_editor_tests PRIVATE swivelo_gui_test_support swivelo_product swivelo_engine_test_support)
swivelo_add_gui_tests(swivelo_editor_tests)
