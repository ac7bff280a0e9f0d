# The editor process: swivelo-editor, in the bundle beside the effect's
# modules. The effect starts it for its editor and talks to it over the
# private channel (swivelo_editor_channel); it runs the toolkit, the product
# editor and a mirror graph of its own. The preset library and its dialogs
# belong here too: they need the toolkit, which the effect does not link.
add_library(swivelo_editor_process STATIC
  product/swivelo/product/EditorApp.cpp
  product/swivelo/product/EditorEditSender.cpp
  product/swivelo/product/EditorEnvironment.cpp
  product/swivelo/product/EditorFramePacer.cpp
  product/swivelo/product/EditorMirror.cpp
  product/swivelo/product/EditorSession.cpp)
target_link_libraries(swivelo_editor_process PUBLIC
  swivelo_product_editor swivelo_editor_channel)

add_executable(swivelo_editor_executable product/swivelo/product/EditorMain.cpp)
target_link_libraries(swivelo_editor_executable PRIVATE swivelo_editor_process)
set_target_properties(swivelo_editor_executable PROPERTIES
  OUTPUT_NAME swivelo-editor
  RUNTIME_OUTPUT_DIRECTORY ${SWIVELO_BUNDLE_BINARY_DIR})
