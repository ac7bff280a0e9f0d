# The plug-in shell's tests.
#
#   swivelo_fake_editor      a stand-in for the editor process: started by
#                            the effect as the real one is, driven by a test
#                            over a control socket (fakeeditor/)
#   swivelo_standin_module   StandIn.vst: the product's module built exactly
#                            like Swivelo.so,
#                            with the fake editor as its swivelo-editor and a
#                            copy of the factory bank
#   swivelo_shell_tests      VstPlugin and its editor bridge in-process, the
#                            editor process being the fake editor; the
#                            shell's conversions against the product editor's
#   swivelo_plugin_host_tests  the offline test host loading the modules with
#                            dlopen: the stand-in bundle and Swivelo.so
#   swivelo_plugin_teardown_tests  closing in every order and on every thread
#                            a host uses, through the stand-in bundle
#   swivelo_host_check_tests the host-level table (swivelo-host-check, and
#                            the wx test host's table scenario) on Swivelo.so
#                            in child processes set up as hosts set them up
#   (the editor in hosts of the project's own: hosts.cmake)
find_package(X11 REQUIRED)

# The offline test host: loads a module with dlopen and drives its effect
# record as a host does, the test's end of the fake editor, and the census of
# the threads and children a process started. The main job's renderer uses
# it too.
add_library(swivelo_host_test_support STATIC
  support/FakeEditorLink.cpp
  support/ProcessCensus.cpp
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
set(SWIVELO_STANDIN_BINARY_DIR ${SWIVELO_STANDIN_BUNDLE_DIR}/Contents/x86_64-linux)
set(SWIVELO_STANDIN_MODULE_FILE ${SWIVELO_STANDIN_BINARY_DIR}/StandIn.so)

# The fake editor, built where the stand-in bundle's effect looks for its
# editor; in-process tests hand its path to VstPlugin.
add_executable(swivelo_fake_editor ${SWIVELO_SHELL_TEST_DIR}/fakeeditor/FakeEditorMain.cpp)
target_link_libraries(swivelo_fake_editor PRIVATE swivelo_editor_channel Threads::Threads)
set_target_properties(swivelo_fake_editor PROPERTIES
  OUTPUT_NAME swivelo-editor
  RUNTIME_OUTPUT_DIRECTORY ${SWIVELO_STANDIN_BINARY_DIR})

add_library(swivelo_standin_module MODULE)
swivelo_vst_plugin(swivelo_standin_module StandIn ${SWIVELO_STANDIN_BINARY_DIR})
add_dependencies(swivelo_standin_module swivelo_factory_bank swivelo_fake_editor)
add_custom_command(TARGET swivelo_standin_module POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SWIVELO_STANDIN_BUNDLE_DIR}/Contents/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SWIVELO_FACTORY_BANK_FILE} ${SWIVELO_STANDIN_BUNDLE_DIR}/Contents/Resources/
  VERBATIM)

# The effect's side runs no toolkit: these tests start none either.
add_executable(swivelo_shell_tests
  ${SWIVELO_SHELL_TEST_DIR}/EditorProcessStartTest.cpp
  ${SWIVELO_SHELL_TEST_DIR}/SharedEditorProcessTest.cpp
  ${SWIVELO_SHELL_TEST_DIR}/VstPluginTest.cpp
  ${SWIVELO_SHELL_TEST_DIR}/VstPluginEditorProcessTest.cpp
  ${SWIVELO_SHELL_TEST_DIR}/VstPluginFactoryTest.cpp)
target_link_libraries(swivelo_shell_tests PRIVATE swivelo_shell swivelo_host_test_support swivelo_vst_test_support
  GTest::gtest_main Threads::Threads)
add_dependencies(swivelo_shell_tests swivelo_factory_bank swivelo_fake_editor)
target_compile_definitions(swivelo_shell_tests PRIVATE
  SWIVELO_BUILT_BUNDLE_DIR="${SWIVELO_BUNDLE_DIR}"
  SWIVELO_FAKE_EDITOR="$<TARGET_FILE:swivelo_fake_editor>")
swivelo_add_gui_tests(swivelo_shell_tests)

# The shell's conversion table against the product editor's own controls,
# which are real windows.
add_executable(swivelo_shell_conversions_tests ${SWIVELO_SHELL_TEST_DIR}/VstPluginConversionsTest.cpp)
target_link_libraries(swivelo_shell_conversions_tests PRIVATE swivelo_shell swivelo_product_editor
  swivelo_gui_test_support)
swivelo_add_gui_tests(swivelo_shell_conversions_tests)

set(SWIVELO_TEST_MODULES ${SWIVELO_STANDIN_MODULE_FILE} ${SWIVELO_PLUGIN_MODULE_FILE})
string(REPLACE ";" "," SWIVELO_TEST_MODULE_LIST "${SWIVELO_TEST_MODULES}")

add_executable(swivelo_plugin_host_tests ${SWIVELO_SHELL_TEST_DIR}/PluginHostTest.cpp)
target_link_libraries(swivelo_plugin_host_tests PRIVATE swivelo_host_test_support GTest::gmock GTest::gtest_main
  Threads::Threads)
target_compile_definitions(swivelo_plugin_host_tests PRIVATE
  SWIVELO_TEST_MODULE_LIST="${SWIVELO_TEST_MODULE_LIST}"
  SWIVELO_STANDIN_MODULE="${SWIVELO_STANDIN_MODULE_FILE}")
add_dependencies(swivelo_plugin_host_tests swivelo_standin_module Swivelo)
swivelo_add_gui_tests(swivelo_plugin_host_tests)

# Closing in every order and on every thread a host uses, with the editor
# process running: through the stand-in bundle, whose fake editor a test
# drives.
add_executable(swivelo_plugin_teardown_tests ${SWIVELO_SHELL_TEST_DIR}/PluginTeardownTest.cpp)
target_link_libraries(swivelo_plugin_teardown_tests PRIVATE swivelo_host_test_support GTest::gtest_main
  Threads::Threads)
target_compile_definitions(swivelo_plugin_teardown_tests PRIVATE SWIVELO_STANDIN_MODULE="${SWIVELO_STANDIN_MODULE_FILE}")
add_dependencies(swivelo_plugin_teardown_tests swivelo_standin_module)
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
  string(FIND "${module}" "StandIn" standin)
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
  ${CMAKE_CURRENT_SOURCE_DIR}/realtime/AllocationCounter.cpp)
target_link_libraries(swivelo_shell_realtime_tests PRIVATE swivelo_shell swivelo_engine_test_support swivelo_vst_test_support
  swivelo_host_test_support GTest::gtest_main)
add_dependencies(swivelo_shell_realtime_tests swivelo_fake_editor)
target_compile_definitions(swivelo_shell_realtime_tests PRIVATE SWIVELO_FAKE_EDITOR="$<TARGET_FILE:swivelo_fake_editor>")
swivelo_add_gui_tests(swivelo_shell_realtime_tests)

# The host-level table in child processes: with a display, with GTK 2 loaded
# first, without a display, with a display nobody serves, and in the wx test
# host (deep-bound and loaded normally); each compared with the one with a
# display. The wx test host is defined by another fragment (hosts.cmake):
# looked for once the whole folder was read.
add_executable(swivelo_host_check_tests ${SWIVELO_SHELL_TEST_DIR}/HostCheckTest.cpp)
target_link_libraries(swivelo_host_check_tests PRIVATE swivelo_child_process_support GTest::gtest_main)
target_compile_definitions(swivelo_host_check_tests PRIVATE
  SWIVELO_HOST_CHECK_PROGRAM="$<TARGET_FILE:swivelo_host_check>"
  SWIVELO_PLUGIN_MODULE="${SWIVELO_PLUGIN_MODULE_FILE}")
add_dependencies(swivelo_host_check_tests swivelo_host_check Swivelo)
function(swivelo_host_check_in_the_wx_host)
  if(TARGET swivelo_wx_test_host)
    target_compile_definitions(swivelo_host_check_tests PRIVATE
      SWIVELO_WX_TEST_HOST="$<TARGET_FILE:swivelo_wx_test_host>")
    add_dependencies(swivelo_host_check_tests swivelo_wx_test_host)
  endif()
endfunction()
cmake_language(DEFER CALL swivelo_host_check_in_the_wx_host)
if(SWIVELO_SANITIZE OR SWIVELO_TSAN)
  target_compile_definitions(swivelo_host_check_tests PRIVATE SWIVELO_SANITIZED)
endif()
swivelo_add_gui_tests(swivelo_host_check_tests)

# Swivelo.so as a module: what it links and exports, symbolic links, a
# relative path, unloading and loading again. It needs no display.
add_executable(swivelo_vst_entry_tests ${CMAKE_CURRENT_SOURCE_DIR}/platform/vst/entry/VstPluginMainTest.cpp)
target_link_libraries(swivelo_vst_entry_tests PRIVATE swivelo_host_test_support GTest::gtest_main)
target_compile_definitions(swivelo_vst_entry_tests PRIVATE
  SWIVELO_PLUGIN_MODULE="${SWIVELO_PLUGIN_MODULE_FILE}"
  SWIVELO_NM="${CMAKE_NM}"
  SWIVELO_READELF="${CMAKE_READELF}")
add_dependencies(swivelo_vst_entry_tests Swivelo)
if(SWIVELO_SANITIZE OR SWIVELO_TSAN)
  target_compile_definitions(swivelo_vst_entry_tests PRIVATE SWIVELO_SANITIZED)
endif()
gtest_discover_tests(swivelo_vst_entry_tests
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "${SWIVELO_TEST_ENVIRONMENT}" LABELS vst)

# Instances created and closed on four threads at once through the modules'
# entry, the modules unloaded and loaded again, two copies of a bundle: the
# module-wide state under any threads. The stand-in bundle's editors are
# opened, idled and closed on every thread too (the effect starts one only
# where a display is named, so these run under one).
add_executable(swivelo_plugin_threads_tests ${SWIVELO_SHELL_TEST_DIR}/PluginThreadsTest.cpp)
target_link_libraries(swivelo_plugin_threads_tests PRIVATE swivelo_host_test_support GTest::gtest_main
  Threads::Threads)
target_compile_definitions(swivelo_plugin_threads_tests PRIVATE SWIVELO_TEST_MODULE_LIST="${SWIVELO_TEST_MODULE_LIST}")
add_dependencies(swivelo_plugin_threads_tests swivelo_standin_module Swivelo)
swivelo_add_gui_tests(swivelo_plugin_threads_tests TIMEOUT 300)
