# Node library: envelope, mixer and half-band filter per-block cost.
find_package(benchmark REQUIRED)
add_executable(swivelo_misc_bench ${CMAKE_CURRENT_SOURCE_DIR}/misc/NodeLibraryBench.cpp)
target_link_libraries(swivelo_misc_bench PRIVATE swivelo_engine benchmark::benchmark benchmark::benchmark_main)
