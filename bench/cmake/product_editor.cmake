# Product editor: building a complete editor, first and later in a process,
# and opening it in a host window. Run under xvfb-run: it needs a display.
add_executable(swivelo_product_editor_bench ${CMAKE_CURRENT_SOURCE_DIR}/gui/ProductEditorBench.cpp)
target_link_libraries(swivelo_product_editor_bench PRIVATE swivelo_product_editor)
