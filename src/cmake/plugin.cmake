# The plug-in shell and the module a host loads.
#
#   swivelo_shell  VstPlugin, VstEditor, the relay of waveform notices and the
#                  instance factory; links the editor and the engine.
#   Swivelo        Swivelo.vst/Contents/x86_64-linux/Swivelo.so, the entry
#                  and the product editor; exports only the entry names.
# swivelo_vst_module() comes from vstabi.cmake, which sorts after this file.
include(${CMAKE_CURRENT_LIST_DIR}/vstabi.cmake)

swivelo_collect(SWIVELO_SHELL_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wrapper/vst/*.cpp)
add_library(swivelo_shell STATIC ${SWIVELO_SHELL_SOURCES})
target_link_libraries(swivelo_shell PUBLIC swivelo_editor ${CMAKE_DL_LIBS})

# GTK and GLib register types once per process and cannot be unloaded and
# loaded again: a host that dlcloses the module after a scan and loads it
# again would crash in the toolkit. The module (and so the toolkit it pulls
# in) stays loaded once loaded.
function(swivelo_keep_loaded target)
  target_link_options(${target} PRIVATE "LINKER:-z,nodelete")
endfunction()

# The module needs the product editor; until its sources are in the tree the
# build goes on without it (the shell and its tests stand on their own).
set(SWIVELO_PRODUCT_EDITOR_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/product/swivelo/product/VstPluginGui.cpp)
if(EXISTS ${SWIVELO_PRODUCT_EDITOR_SOURCE})
  set(SWIVELO_HAVE_PLUGIN_MODULE ON CACHE INTERNAL "")
else()
  set(SWIVELO_HAVE_PLUGIN_MODULE OFF CACHE INTERNAL "")
  message(STATUS "Swivelo.so is not built: the product editor (VstPluginGui) is not in the tree yet")
endif()

set(SWIVELO_PLUGIN_MODULE_FILE ${SWIVELO_BUNDLE_BINARY_DIR}/Swivelo.so CACHE INTERNAL "")

if(SWIVELO_HAVE_PLUGIN_MODULE)
  add_library(Swivelo MODULE ${CMAKE_CURRENT_SOURCE_DIR}/platform/vst/entry/VstPluginMain.cpp)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/product_editor.cmake)
    target_link_libraries(Swivelo PRIVATE swivelo_shell swivelo_product_editor)
  else()
    target_sources(Swivelo PRIVATE ${SWIVELO_PRODUCT_EDITOR_SOURCE})
    target_link_libraries(Swivelo PRIVATE swivelo_shell)
  endif()
  swivelo_vst_module(Swivelo)
  swivelo_keep_loaded(Swivelo)
  set_target_properties(Swivelo PROPERTIES
    OUTPUT_NAME Swivelo
    LIBRARY_OUTPUT_DIRECTORY ${SWIVELO_BUNDLE_BINARY_DIR})
  add_dependencies(Swivelo swivelo_factory_bank)

  # Linux hosts look for VST 2.4 plug-ins in <prefix>/lib/vst (and ~/.vst for
  # one user: configure with -DSWIVELO_VST_INSTALL_DIR=$HOME/.vst).
  set(SWIVELO_VST_INSTALL_DIR lib/vst CACHE STRING "Where the Swivelo.vst bundle is installed")
  install(DIRECTORY ${SWIVELO_BUNDLE_DIR} DESTINATION ${SWIVELO_VST_INSTALL_DIR} USE_SOURCE_PERMISSIONS)
endif()
