# Skins: decoding the seven skin images, building and painting the background
# panel. Run under xvfb-run: it needs a display.
find_package(benchmark REQUIRED)
add_executable(swivelo_skins_bench ${CMAKE_CURRENT_SOURCE_DIR}/gui/SkinsBench.cpp)
target_link_libraries(swivelo_skins_bench PRIVATE swivelo_skins benchmark::benchmark)
