# The plug-in through its entry (the built Swivelo.so on the offline test
# host) against the graph alone and the floor kernel.
add_executable(swivelo_shell_bench ${CMAKE_CURRENT_SOURCE_DIR}/ShellBench.cpp)
target_link_libraries(swivelo_shell_bench PRIVATE swivelo_host_test_support swivelo_product)
target_compile_definitions(swivelo_shell_bench PRIVATE SWIVELO_BUNDLE_DIR="${SWIVELO_BUNDLE_DIR}")
add_dependencies(swivelo_shell_bench Swivelo)
