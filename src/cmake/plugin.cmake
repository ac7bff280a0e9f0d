# The plug-in shell and the module a host loads.
#
#   swivelo_shell  VstPlugin, VstEditor, the relay of waveform notices and the
#                  instance factory; links the product editor (and through it
#                  the editor, the product and the VST layer).
#   Swivelo        Swivelo.vst/Contents/x86_64-linux/Swivelo.so: the entry;
#                  exports only the entry names (swivelo_vst_module, vst.cmake).
add_library(swivelo_shell STATIC
  wrapper/vst/AbsentEditor.cpp
  wrapper/vst/OpcodeRelay.cpp
  wrapper/vst/VstEditor.cpp
  wrapper/vst/VstPlugin.cpp
  wrapper/vst/VstPluginFactory.cpp
  wrapper/vst/WaveDisplayRelay.cpp)
target_link_libraries(swivelo_shell PUBLIC swivelo_product_editor swivelo_vst ${CMAKE_DL_LIBS})

# GTK and GLib register types once per process and cannot be unloaded and
# loaded again: a host that dlcloses the module after a scan and loads it
# again would crash in the toolkit. The module (and so the toolkit it pulls
# in) stays loaded once loaded.
function(swivelo_keep_loaded target)
  target_link_options(${target} PRIVATE "LINKER:-z,nodelete")
endfunction()


add_library(Swivelo MODULE platform/vst/entry/VstPluginMain.cpp)
target_link_libraries(Swivelo PRIVATE swivelo_shell)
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
