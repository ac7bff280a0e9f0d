# The plug-in through its entry (the built Swivelo.so on the offline test
# host) against the graph alone and the floor kernel.
if(SWIVELO_HAVE_PLUGIN_MODULE)
  add_executable(swivelo_shell_bench ${CMAKE_CURRENT_SOURCE_DIR}/ShellBench.cpp)
  target_link_libraries(swivelo_shell_bench PRIVATE swivelo_test_support)
  target_compile_definitions(swivelo_shell_bench PRIVATE SWIVELO_BUNDLE_DIR="${SWIVELO_BUNDLE_DIR}")
  add_dependencies(swivelo_shell_bench Swivelo)
endif()
