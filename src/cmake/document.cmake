# The plug-in bundle and its factory bank.
#
#   Swivelo.vst/Contents/x86_64-linux/Swivelo.so   (added by the plug-in target)
#   Swivelo.vst/Contents/Resources/VstBank.fxb     (made here)
#
# The factory bank is generated at build time from tools/make_factory_bank.cpp,
# so the shipped programs are reviewed as source and come out byte for byte the
# same on every build.
set(SWIVELO_BUNDLE_DIR ${CMAKE_BINARY_DIR}/Swivelo.vst CACHE INTERNAL "The plug-in bundle folder")
set(SWIVELO_BUNDLE_RESOURCES_DIR ${SWIVELO_BUNDLE_DIR}/Contents/Resources CACHE INTERNAL "")
set(SWIVELO_BUNDLE_BINARY_DIR ${SWIVELO_BUNDLE_DIR}/Contents/x86_64-linux CACHE INTERNAL "")
set(SWIVELO_FACTORY_BANK_FILE ${SWIVELO_BUNDLE_RESOURCES_DIR}/VstBank.fxb CACHE INTERNAL "")

add_executable(swivelo_make_factory_bank ${PROJECT_SOURCE_DIR}/tools/make_factory_bank.cpp)
# Only for the chunk layout constants; nothing of the library is linked in.
target_link_libraries(swivelo_make_factory_bank PRIVATE swivelo_core)

add_custom_command(
  OUTPUT ${SWIVELO_FACTORY_BANK_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SWIVELO_BUNDLE_RESOURCES_DIR}
  COMMAND swivelo_make_factory_bank ${SWIVELO_FACTORY_BANK_FILE}
  DEPENDS swivelo_make_factory_bank
  COMMENT "Generating the factory bank VstBank.fxb"
  VERBATIM)
add_custom_target(swivelo_factory_bank ALL DEPENDS ${SWIVELO_FACTORY_BANK_FILE})
