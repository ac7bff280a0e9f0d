# The waveform view's repaint and the audio cost of a point drag; needs a
# display (run under xvfb-run).
add_executable(swivelo_waveeditor_bench ${CMAKE_CURRENT_SOURCE_DIR}/gui/WaveControlBench.cpp)
target_include_directories(swivelo_waveeditor_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(swivelo_waveeditor_bench PRIVATE swivelo_editor swivelo_product swivelo_engine_test_support)
