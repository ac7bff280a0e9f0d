# Host programs of our own that imitate the Linux hosts the plug-in meets,
# and the tests that run the editor in them (tests/support/hosts,
# tests/support/wxhost):
#
#   swivelo_editor_host_support  the scenarios every host runs
#                            (EditorScenario: painting, input, edits,
#                            automation, programs, a killed editor, closing,
#                            two instances, two copies of the bundle; and what
#                            some hosts do to the one editor process: only
#                            idling after it died, signals on the idling
#                            thread, a close with a menu open, a forked child
#                            that calls exit(), a close while 16 editors open,
#                            descriptors 0 to 2 closed, effClose inside the
#                            time query) with the effect as a host holds it,
#                            its processing thread, the test's own X
#                            connection and /proc
#   swivelo_xlib_test_host   a host on Xlib alone, with its own event loop
#   swivelo_gtk2_test_host   a host on GTK 2 (dlopen'd, started first), the
#                            editor in a GtkSocket
#   swivelo_wx_test_host     a host that runs wxWidgets itself and loads
#                            plug-ins with RTLD_DEEPBIND; also runs the
#                            host-level table (swivelo_host_check_tests)
#   swivelo_editor_host_tests  starts each host as a child process with
#                            Swivelo.so and checks its lines (GUI tests)

find_package(X11 REQUIRED)

add_library(swivelo_editor_host_support STATIC
  support/hosts/AudioThread.cpp
  support/hosts/CheckLog.cpp
  support/hosts/EditorScenario.cpp
  support/hosts/HostedEffect.cpp
  support/hosts/HostOptions.cpp
  support/hosts/ProcessTable.cpp
  support/hosts/ScreenProbe.cpp)
target_link_libraries(swivelo_editor_host_support PUBLIC swivelo_host_test_support X11::X11 X11::Xtst
  Threads::Threads)

add_executable(swivelo_xlib_test_host
  support/hosts/XlibHostLoop.cpp
  support/hosts/XlibHostMain.cpp)
target_link_libraries(swivelo_xlib_test_host PRIVATE swivelo_editor_host_support)
set_target_properties(swivelo_xlib_test_host PROPERTIES OUTPUT_NAME swivelo-xlib-test-host)

# GTK 2 is loaded at run time (the system has the library, package
# libgtk2.0-0, not its headers): nothing of it is linked.
add_executable(swivelo_gtk2_test_host
  support/hosts/Gtk2HostLoop.cpp
  support/hosts/Gtk2HostMain.cpp
  support/hosts/Gtk2Library.cpp)
target_link_libraries(swivelo_gtk2_test_host PRIVATE swivelo_editor_host_support ${CMAKE_DL_LIBS})
set_target_properties(swivelo_gtk2_test_host PROPERTIES OUTPUT_NAME swivelo-gtk2-test-host)

# The wx host is built like a wx-based audio editor: an executable that uses
# the toolkit's globals itself, so it holds copies of them (it checks that it
# does). Its own toolkit look-up, in a function so that the wx variables of
# the other fragments stay as they are.
function(swivelo_add_wx_test_host)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
  pkg_check_modules(WXHOST_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  add_executable(swivelo_wx_test_host
    ${CMAKE_CURRENT_SOURCE_DIR}/support/wxhost/ToolkitGlobals.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/wxhost/WxHostLoop.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/wxhost/WxTestHostApp.cpp)
  target_compile_definitions(swivelo_wx_test_host PRIVATE ${wxWidgets_DEFINITIONS})
  target_include_directories(swivelo_wx_test_host SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_link_libraries(swivelo_wx_test_host PRIVATE swivelo_editor_host_support swivelo_host_check_support
    ${wxWidgets_LIBRARIES} PkgConfig::WXHOST_GTK3 ${CMAKE_DL_LIBS})
  set_target_properties(swivelo_wx_test_host PROPERTIES OUTPUT_NAME swivelo-wx-test-host)
endfunction()
swivelo_add_wx_test_host()

add_executable(swivelo_editor_host_tests ${CMAKE_CURRENT_SOURCE_DIR}/wrapper/vst/EditorHostTest.cpp)
target_link_libraries(swivelo_editor_host_tests PRIVATE swivelo_child_process_support GTest::gtest_main X11::X11)
target_compile_definitions(swivelo_editor_host_tests PRIVATE
  SWIVELO_XLIB_TEST_HOST="$<TARGET_FILE:swivelo_xlib_test_host>"
  SWIVELO_GTK2_TEST_HOST="$<TARGET_FILE:swivelo_gtk2_test_host>"
  SWIVELO_WX_TEST_HOST="$<TARGET_FILE:swivelo_wx_test_host>"
  SWIVELO_PLUGIN_MODULE="${SWIVELO_PLUGIN_MODULE_FILE}"
  SWIVELO_BUNDLE_DIR="${SWIVELO_BUNDLE_DIR}")
add_dependencies(swivelo_editor_host_tests swivelo_xlib_test_host swivelo_gtk2_test_host swivelo_wx_test_host
  Swivelo)
if(TARGET swivelo_editor_executable)
  add_dependencies(swivelo_editor_host_tests swivelo_editor_executable)
endif()
# The sanitizer runtimes refuse a module loaded with RTLD_DEEPBIND: the wx
# host loads it normally there.
if(SWIVELO_SANITIZE OR SWIVELO_TSAN)
  target_compile_definitions(swivelo_editor_host_tests PRIVATE SWIVELO_SANITIZED)
endif()
# Under ThreadSanitizer the hosts and the editor process drop the reports of
# the toolkit libraries, which are not built with it.
if(SWIVELO_TSAN)
  target_compile_definitions(swivelo_editor_host_tests PRIVATE
    SWIVELO_HOST_TSAN_SUPPRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/support/hosts/toolkit-tsan.supp")
endif()
swivelo_add_gui_tests(swivelo_editor_host_tests)
