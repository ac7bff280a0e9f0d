# This product: its graph, the chunk converter, the program store and the
# bundle lookup, over the engine and the VST layer.
#
# The program store, audio/base/VstDocument.cpp, is taken from the engine's
# folder, where the source layout keeps it beside the graph framework; it is
# built here because it converts chunks with the product's converter and reads
# the product's bank file name. Its header needs only the chunk layout
# (audio/base/VstChunkLayout.h), so nothing in the engine includes the product.
add_library(swivelo_product STATIC
  product/swivelo/product/ParameterConversions.cpp
  product/swivelo/product/Plugin.cpp
  product/swivelo/product/ProductEditorLayout.cpp
  product/swivelo/product/VstDocumentConverter.cpp
  audio/base/VstDocument.cpp
  utility/BundleLookup.cpp)
target_link_libraries(swivelo_product PUBLIC swivelo_engine swivelo_vst ${CMAKE_DL_LIBS})

# The factory bank, generated at build time from tools/make_factory_bank.cpp,
# so the shipped programs are reviewed as source and come out byte for byte
# the same on every build. The generator needs only the chunk layout header.
add_executable(swivelo_make_factory_bank ${PROJECT_SOURCE_DIR}/tools/make_factory_bank.cpp)
target_include_directories(swivelo_make_factory_bank PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

add_custom_command(
  OUTPUT ${SWIVELO_FACTORY_BANK_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SWIVELO_BUNDLE_RESOURCES_DIR}
  COMMAND swivelo_make_factory_bank ${SWIVELO_FACTORY_BANK_FILE}
  DEPENDS swivelo_make_factory_bank
  COMMENT "Generating the factory bank VstBank.fxb"
  VERBATIM)
add_custom_target(swivelo_factory_bank ALL DEPENDS ${SWIVELO_FACTORY_BANK_FILE})
