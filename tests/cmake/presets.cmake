# Preset library and exchange tests: no display; the exchange talks to a
# server on 127.0.0.1 that each test starts itself.
add_executable(swivelo_presets_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/Base64Test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/HashTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/PresetExchangeTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/PresetManagerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/PresetsTestMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/WebAccessTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/TestHttpServer.cpp)
target_link_libraries(swivelo_presets_tests PRIVATE swivelo_presets swivelo_engine_test_support GTest::gtest Threads::Threads)
gtest_discover_tests(swivelo_presets_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS presets)

# The preset library's dialogs, worked through the real widgets under Xvfb
# (XTest input); the GUI test main's assert handler logs instead of a dialog.
find_package(X11 REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_executable(swivelo_presets_ui_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/DialogPresetUserInterfaceTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/ModalDialogDriver.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/presets/XTestInput.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/TestHttpServer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/gui/GuiTestMain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/gui/GuiTestSupport.cpp)
target_include_directories(swivelo_presets_ui_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(swivelo_presets_ui_tests PRIVATE swivelo_presets_ui GTest::gtest PkgConfig::GTK3 X11::X11 X11::Xtst Threads::Threads)
swivelo_add_gui_tests(swivelo_presets_ui_tests)
