# The plug-in shell's tests.
#
#   swivelo_standin_module   a module built exactly like Swivelo.so, with a
#                            stand-in editor, in a bundle of its own beside a
#                            copy of the factory bank
#   swivelo_shell_tests      VstPlugin and VstEditor in-process (GUI), and the
#                            shell's conversions against the product editor's
#   swivelo_plugin_host_tests  the offline test host loading the modules with
#                            dlopen: the stand-in always, Swivelo.so once built
#   swivelo_host_check_tests the host-level table (swivelo-host-check, and
#                            the wx test host's table scenario) on Swivelo.so
#                            in child processes, with and without the
#                            editor's toolkit, and in a host running its own
#   swivelo_wx_host_tests    the editor in the wx test host's dialogs
find_package(X11 REQUIRED)

# The offline test host: loads a module with dlopen and drives its effect
# record as a host does. The main job's renderer uses it too.
add_library(swivelo_host_test_support STATIC
  support/TestHost.cpp
  support/VstModule.cpp)
target_include_directories(swivelo_host_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(swivelo_host_test_support PUBLIC ${CMAKE_DL_LIBS})

# The host-level table on top of it (identity, editor, parameters, programs,
# chunks, processing, automation, time information, warm-up), for any host
# program to run in its own process, and the program that runs it in a child
# process set up as a host sets one up.
add_library(swivelo_host_check_support STATIC support/HostCheck.cpp)
target_link_libraries(swivelo_host_check_support PUBLIC swivelo_host_test_support Threads::Threads)
add_executable(swivelo_host_check support/HostCheckMain.cpp)
target_link_libraries(swivelo_host_check PRIVATE swivelo_host_check_support)
set_target_properties(swivelo_host_check PROPERTIES OUTPUT_NAME swivelo-host-check)

# Tests that start hosts as child processes run them through this.
add_library(swivelo_child_process_support STATIC support/ChildProcess.cpp)
target_include_directories(swivelo_child_process_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

set(SWIVELO_SHELL_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/wrapper/vst)
set(SWIVELO_STANDIN_BUNDLE_DIR ${CMAKE_BINARY_DIR}/StandIn.vst)

add_library(swivelo_standin_module MODULE
  ${SWIVELO_SHELL_TEST_DIR}/plugin/StandInEditor.cpp
  ${SWIVELO_SHELL_TEST_DIR}/plugin/StandInEntry.cpp)
target_include_directories(swivelo_standin_module PRIVATE ${SWIVELO_SHELL_TEST_DIR}/plugin)
target_link_libraries(swivelo_standin_module PRIVATE swivelo_shell)
swivelo_vst_module(swivelo_standin_module)
swivelo_keep_loaded(swivelo_standin_module)
set_target_properties(swivelo_standin_module PROPERTIES
  OUTPUT_NAME StandIn
  LIBRARY_OUTPUT_DIRECTORY ${SWIVELO_STANDIN_BUNDLE_DIR}/Contents/x86_64-linux)
add_dependencies(swivelo_standin_module swivelo_factory_bank)
add_custom_command(TARGET swivelo_standin_module POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SWIVELO_STANDIN_BUNDLE_DIR}/Contents/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SWIVELO_FACTORY_BANK_FILE} ${SWIVELO_STANDIN_BUNDLE_DIR}/Contents/Resources/
  VERBATIM)

add_executable(swivelo_shell_tests
  ${SWIVELO_SHELL_TEST_DIR}/VstPluginConversionsTest.cpp
  ${SWIVELO_SHELL_TEST_DIR}/VstPluginTest.cpp
  ${SWIVELO_SHELL_TEST_DIR}/plugin/StandInEditor.cpp)
target_include_directories(swivelo_shell_tests PRIVATE ${SWIVELO_SHELL_TEST_DIR}/plugin)
target_link_libraries(swivelo_shell_tests PRIVATE swivelo_shell swivelo_gui_test_support swivelo_engine_test_support swivelo_vst_test_support)
add_dependencies(swivelo_shell_tests swivelo_factory_bank)
target_compile_definitions(swivelo_shell_tests PRIVATE SWIVELO_BUILT_BUNDLE_DIR="${SWIVELO_BUNDLE_DIR}")
swivelo_add_gui_tests(swivelo_shell_tests)

set(SWIVELO_TEST_MODULES "$<TARGET_FILE:swivelo_standin_module>" ${SWIVELO_PLUGIN_MODULE_FILE})
string(REPLACE ";" "," SWIVELO_TEST_MODULE_LIST "${SWIVELO_TEST_MODULES}")

add_executable(swivelo_plugin_host_tests ${SWIVELO_SHELL_TEST_DIR}/PluginHostTest.cpp)
target_link_libraries(swivelo_plugin_host_tests PRIVATE swivelo_host_test_support GTest::gtest_main X11::X11)
target_compile_definitions(swivelo_plugin_host_tests PRIVATE SWIVELO_TEST_MODULE_LIST="${SWIVELO_TEST_MODULE_LIST}")
add_dependencies(swivelo_plugin_host_tests swivelo_standin_module Swivelo)
swivelo_add_gui_tests(swivelo_plugin_host_tests)

# Teardown in every order a host uses (threads, windows destroyed first),
# through Swivelo.so alone: the stand-in editor has its own window handling.
add_executable(swivelo_plugin_teardown_tests ${SWIVELO_SHELL_TEST_DIR}/PluginTeardownTest.cpp)
target_link_libraries(swivelo_plugin_teardown_tests PRIVATE swivelo_host_test_support GTest::gtest_main X11::X11 X11::Xtst)
target_compile_definitions(swivelo_plugin_teardown_tests PRIVATE SWIVELO_PRODUCT_MODULE="${SWIVELO_PLUGIN_MODULE_FILE}")
add_dependencies(swivelo_plugin_teardown_tests Swivelo)
swivelo_add_gui_tests(swivelo_plugin_teardown_tests)

# The main job through the plug-in: the offline test host renders the factory
# programs through a module (Swivelo.so by default) into a WAV file.
# It shares its command line, test signal and WAV writer with swivelo_render.
add_executable(swivelo_plugin_render ${PROJECT_SOURCE_DIR}/tools/swivelo_plugin_render.cpp
  ${PROJECT_SOURCE_DIR}/tools/render/RenderJob.cpp)
target_include_directories(swivelo_plugin_render PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(swivelo_plugin_render PRIVATE swivelo_host_test_support)
add_dependencies(swivelo_plugin_render Swivelo)
target_compile_definitions(swivelo_plugin_render PRIVATE SWIVELO_DEFAULT_PLUGIN_MODULE="${SWIVELO_PLUGIN_MODULE_FILE}")
set_target_properties(swivelo_plugin_render PROPERTIES OUTPUT_NAME swivelo-plugin-render RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
foreach(module ${SWIVELO_TEST_MODULES})
  string(FIND "${module}" "standin" standin)
  if(standin GREATER -1)
    set(name StandIn)
  else()
    set(name Swivelo)
  endif()
  add_test(NAME RenderThroughModule.${name}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-with-display.sh $<TARGET_FILE:swivelo_plugin_render>
      ${CMAKE_BINARY_DIR}/render-through-${name}.wav --module ${module} --seconds-per-program 0.1)
  set_tests_properties(RenderThroughModule.${name} PROPERTIES PASS_REGULAR_EXPRESSION "program 15 .*wrote")
endforeach()

# The install rule: the bundle lands under <prefix>/lib/vst, and the installed
# module still finds its factory bank and renders.

  set(SWIVELO_TEST_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/test-install)
  add_test(NAME InstallBundle
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${SWIVELO_TEST_INSTALL_PREFIX})
  set_tests_properties(InstallBundle PROPERTIES FIXTURES_SETUP installed_bundle)
  add_test(NAME RenderThroughInstalledBundle
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-with-display.sh $<TARGET_FILE:swivelo_plugin_render>
      ${CMAKE_BINARY_DIR}/render-through-installed.wav --program 2 --seconds-per-program 0.1
      --module ${SWIVELO_TEST_INSTALL_PREFIX}/lib/vst/Swivelo.vst/Contents/x86_64-linux/Swivelo.so)
  set_tests_properties(RenderThroughInstalledBundle PROPERTIES
    FIXTURES_REQUIRED installed_bundle
    PASS_REGULAR_EXPRESSION "program  2 +[^\n]*[A-Za-z][^\n]*\nwrote")


# The shell's processing-thread calls allocate nothing. Its own executable:
# the allocation counter replaces the global allocation functions.
add_executable(swivelo_shell_realtime_tests
  ${SWIVELO_SHELL_TEST_DIR}/ShellRealtimeTest.cpp
  ${SWIVELO_SHELL_TEST_DIR}/plugin/StandInEditor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/realtime/AllocationCounter.cpp)
target_include_directories(swivelo_shell_realtime_tests PRIVATE ${SWIVELO_SHELL_TEST_DIR}/plugin)
target_link_libraries(swivelo_shell_realtime_tests PRIVATE swivelo_shell swivelo_gui_test_support swivelo_engine_test_support swivelo_vst_test_support)
swivelo_add_gui_tests(swivelo_shell_realtime_tests)

# A test host that runs wxWidgets itself and loads plug-ins with
# RTLD_DEEPBIND, as wx-based audio editors do (tests/support/wxhost), and the
# tests that start it as a child process with Swivelo.so. The host is built
# like such an editor: an executable that uses the toolkit's globals itself,
# so it holds copies of them (it checks that it does).
# Its own toolkit look-up, in a function so that the wx variables of the
# other fragments stay as they are.
function(swivelo_add_wx_test_host)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
  pkg_check_modules(WXHOST_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  add_executable(swivelo_wx_test_host
    ${CMAKE_CURRENT_SOURCE_DIR}/support/wxhost/CheckLog.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/wxhost/EditorDialogScript.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/wxhost/Script.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/wxhost/ToolkitGlobals.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/wxhost/WindowPixels.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/support/wxhost/WxTestHostApp.cpp)
  target_compile_definitions(swivelo_wx_test_host PRIVATE ${wxWidgets_DEFINITIONS})
  target_include_directories(swivelo_wx_test_host SYSTEM PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_link_libraries(swivelo_wx_test_host PRIVATE swivelo_host_check_support ${wxWidgets_LIBRARIES} X11::X11
    PkgConfig::WXHOST_GTK3)
  set_target_properties(swivelo_wx_test_host PROPERTIES OUTPUT_NAME swivelo-wx-test-host)
endfunction()
swivelo_add_wx_test_host()

add_executable(swivelo_wx_host_tests ${SWIVELO_SHELL_TEST_DIR}/WxHostTest.cpp)
target_link_libraries(swivelo_wx_host_tests PRIVATE swivelo_child_process_support GTest::gtest_main X11::X11)
target_compile_definitions(swivelo_wx_host_tests PRIVATE
  SWIVELO_WX_TEST_HOST="$<TARGET_FILE:swivelo_wx_test_host>"
  SWIVELO_PLUGIN_MODULE="${SWIVELO_PLUGIN_MODULE_FILE}")
add_dependencies(swivelo_wx_host_tests swivelo_wx_test_host Swivelo)
if(SWIVELO_SANITIZE OR SWIVELO_TSAN)
  target_compile_definitions(swivelo_wx_host_tests PRIVATE SWIVELO_SANITIZED)
endif()
swivelo_add_gui_tests(swivelo_wx_host_tests)

# The host-level table in child processes: with a display, with GTK 2 loaded
# first, without a display, with a display nobody serves, and in the wx test
# host (deep-bound and loaded normally); each compared with the windowed one.
add_executable(swivelo_host_check_tests ${SWIVELO_SHELL_TEST_DIR}/HostCheckTest.cpp)
target_link_libraries(swivelo_host_check_tests PRIVATE swivelo_child_process_support GTest::gtest_main)
target_compile_definitions(swivelo_host_check_tests PRIVATE
  SWIVELO_HOST_CHECK_PROGRAM="$<TARGET_FILE:swivelo_host_check>"
  SWIVELO_WX_TEST_HOST="$<TARGET_FILE:swivelo_wx_test_host>"
  SWIVELO_PLUGIN_MODULE="${SWIVELO_PLUGIN_MODULE_FILE}")
add_dependencies(swivelo_host_check_tests swivelo_host_check swivelo_wx_test_host Swivelo)
if(SWIVELO_SANITIZE OR SWIVELO_TSAN)
  target_compile_definitions(swivelo_host_check_tests PRIVATE SWIVELO_SANITIZED)
endif()
swivelo_add_gui_tests(swivelo_host_check_tests)

# The bundle's loader module: links, exports, symbolic links, a missing
# implementation.
add_executable(swivelo_vst_loader_tests ${CMAKE_CURRENT_SOURCE_DIR}/platform/vst/entry/VstLoaderTest.cpp)
target_link_libraries(swivelo_vst_loader_tests PRIVATE swivelo_host_test_support GTest::gtest_main)
target_compile_definitions(swivelo_vst_loader_tests PRIVATE
  SWIVELO_PLUGIN_MODULE="${SWIVELO_PLUGIN_MODULE_FILE}"
  SWIVELO_PLUGIN_IMPLEMENTATION="$<TARGET_FILE:SwiveloImplementation>"
  SWIVELO_NM="${CMAKE_NM}"
  SWIVELO_READELF="${CMAKE_READELF}")
add_dependencies(swivelo_vst_loader_tests Swivelo)
if(SWIVELO_SANITIZE OR SWIVELO_TSAN)
  target_compile_definitions(swivelo_vst_loader_tests PRIVATE SWIVELO_SANITIZED)
endif()
swivelo_add_gui_tests(swivelo_vst_loader_tests)
