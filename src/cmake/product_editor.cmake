# The product's editor: the panel layout and the product's rules, on the
# editor library and the product graph. The plug-in module links it.
add_library(swivelo_product_editor STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/VstPluginGui.cpp)
target_link_libraries(swivelo_product_editor PUBLIC swivelo_editor swivelo_core)
