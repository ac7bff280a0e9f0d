# The plug-in shell and the module of the bundle.
#
#   swivelo_shell  VstPlugin, the editor bridge (VstEditor, which starts and
#                  talks to the editor process), the shared editor state and
#                  the instance factory; links the product, the VST layer and
#                  the channel, never the editor's toolkit or OpenGL.
#   Swivelo        Swivelo.vst/Contents/x86_64-linux/Swivelo.so, the module a
#                  host loads: the effect itself, linking only the C and C++
#                  runtimes and exporting only the entry names
#                  (swivelo_vst_module, vst.cmake).
add_library(swivelo_shell STATIC
  wrapper/vst/ChildReaper.cpp
  wrapper/vst/DetachedSpawn.cpp
  wrapper/vst/EditGestures.cpp
  wrapper/vst/EffectLog.cpp
  wrapper/vst/EditorProcess.cpp
  wrapper/vst/EditorSocket.cpp
  wrapper/vst/EditorStateWriter.cpp
  wrapper/vst/SharedEditorProcess.cpp
  wrapper/vst/VstEditor.cpp
  wrapper/vst/VstPlugin.cpp
  wrapper/vst/VstPluginFactory.cpp)
# Its children run inside the host's memory before they execute the editor:
# no sanitizer's instrumentation may run there.
set_source_files_properties(wrapper/vst/DetachedSpawn.cpp PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
target_link_libraries(swivelo_shell PUBLIC swivelo_product swivelo_vst swivelo_editor_channel ${CMAKE_DL_LIBS})

# Turns a MODULE target with the entry names into a plug-in module of the
# bundle whose binary folder is `directory`, named `name`.so.
function(swivelo_vst_plugin target name directory)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/vst/entry/VstPluginMain.cpp)
  target_link_libraries(${target} PRIVATE swivelo_shell)
  swivelo_vst_module(${target})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${directory})
endfunction()

add_library(Swivelo MODULE)
swivelo_vst_plugin(Swivelo Swivelo ${SWIVELO_BUNDLE_BINARY_DIR})
add_dependencies(Swivelo swivelo_factory_bank)
# The bundle is whole only with the editor executable beside the effect.
if(TARGET swivelo_editor_executable)
  add_dependencies(Swivelo swivelo_editor_executable)
endif()

# Linux hosts look for VST 2.4 plug-ins in <prefix>/lib/vst (and ~/.vst for
# one user: configure with -DSWIVELO_VST_INSTALL_DIR=$HOME/.vst).
set(SWIVELO_VST_INSTALL_DIR lib/vst CACHE STRING "Where the Swivelo.vst bundle is installed")
install(DIRECTORY ${SWIVELO_BUNDLE_DIR} DESTINATION ${SWIVELO_VST_INSTALL_DIR} USE_SOURCE_PERMISSIONS)
