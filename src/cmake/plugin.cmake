# The plug-in shell and the modules of the bundle.
#
#   swivelo_shell  VstPlugin, the editor bridge (VstEditor, which starts and
#                  talks to the editor process), the shared editor state and
#                  the instance factory; links the product, the VST layer and
#                  the channel, never the editor's toolkit or OpenGL.
#   Swivelo        Swivelo.vst/Contents/x86_64-linux/Swivelo.so, the module a
#                  host loads: the loader, which links only the C library and
#                  exports only the entry names (swivelo_vst_module,
#                  vst.cmake). It loads the implementation beside its real
#                  file with ordinary binding, so that a host may load it with
#                  RTLD_DEEPBIND (src/platform/vst/entry/ImplementationEntry.h).
#   SwiveloImplementation  Swivelo.vst/Contents/x86_64-linux/Swivelo.impl: the
#                  plug-in itself; exports only the implementation's entry.
add_library(swivelo_shell STATIC
  wrapper/vst/EditorProcess.cpp
  wrapper/vst/EditorStateWriter.cpp
  wrapper/vst/VstEditor.cpp
  wrapper/vst/VstPlugin.cpp
  wrapper/vst/VstPluginFactory.cpp)
target_link_libraries(swivelo_shell PUBLIC swivelo_product swivelo_vst swivelo_editor_channel ${CMAKE_DL_LIBS})

# wxBase (the engine's text type) registers its classes once per process and
# a host that dlcloses the module after a scan and loads it again would find
# them registered twice: the implementation stays loaded once loaded.
function(swivelo_keep_loaded target)
  target_link_options(${target} PRIVATE "LINKER:-z,nodelete")
endfunction()


# Turns a MODULE target into a plug-in implementation the loader finds: named
# after the loader with the implementation's suffix, hidden visibility, only
# the implementation's entry exported, kept loaded once loaded.
function(swivelo_vst_implementation target name directory)
  swivelo_vst_module(${target} ${PROJECT_SOURCE_DIR}/src/platform/vst/entry/implementation.map)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    SUFFIX .impl
    LIBRARY_OUTPUT_DIRECTORY ${directory})
  swivelo_keep_loaded(${target})
endfunction()

# The loader module of a bundle: the host's entry names, nothing linked but
# the C library (the C++ runtime is dropped as unused), built beside its
# implementation.
function(swivelo_vst_loader target name directory implementation)
  add_library(${target} MODULE ${PROJECT_SOURCE_DIR}/src/platform/vst/entry/VstLoader.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  target_link_options(${target} PRIVATE "LINKER:--as-needed")
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  swivelo_vst_module(${target})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${directory})
  add_dependencies(${target} ${implementation})
endfunction()

add_library(SwiveloImplementation MODULE platform/vst/entry/VstPluginMain.cpp)
target_link_libraries(SwiveloImplementation PRIVATE swivelo_shell)
swivelo_vst_implementation(SwiveloImplementation Swivelo ${SWIVELO_BUNDLE_BINARY_DIR})
add_dependencies(SwiveloImplementation swivelo_factory_bank)
# The bundle is whole only with the editor executable beside the effect.
if(TARGET swivelo_editor_executable)
  add_dependencies(SwiveloImplementation swivelo_editor_executable)
endif()

swivelo_vst_loader(Swivelo Swivelo ${SWIVELO_BUNDLE_BINARY_DIR} SwiveloImplementation)

# Linux hosts look for VST 2.4 plug-ins in <prefix>/lib/vst (and ~/.vst for
# one user: configure with -DSWIVELO_VST_INSTALL_DIR=$HOME/.vst).
set(SWIVELO_VST_INSTALL_DIR lib/vst CACHE STRING "Where the Swivelo.vst bundle is installed")
install(DIRECTORY ${SWIVELO_BUNDLE_DIR} DESTINATION ${SWIVELO_VST_INSTALL_DIR} USE_SOURCE_PERMISSIONS)
