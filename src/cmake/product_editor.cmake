# The product's editor: the panel layout and the product's rules, on the
# editor library and the product graph. The plug-in module links it.
add_library(swivelo_product_editor STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/VstPluginGui.cpp)
target_link_libraries(swivelo_product_editor PUBLIC swivelo_editor swivelo_core)

# The screenshot tool: the product editor on a factory program, embedded in a
# stand-in host window, written as a PNG (docs/editor.png comes from it).
add_executable(swivelo_screenshot ${PROJECT_SOURCE_DIR}/tools/swivelo_screenshot.cpp)
target_link_libraries(swivelo_screenshot PRIVATE swivelo_product_editor)
target_compile_definitions(swivelo_screenshot PRIVATE SWIVELO_DEFAULT_BUNDLE_DIR="${SWIVELO_BUNDLE_DIR}")
set_target_properties(swivelo_screenshot PROPERTIES OUTPUT_NAME swivelo-screenshot
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_dependencies(swivelo_screenshot swivelo_factory_bank)
