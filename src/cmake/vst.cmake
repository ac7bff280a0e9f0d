# The VST 2.4 binary layer of our own: the effect base classes the host talks
# to through the dispatcher, the editor bridge and the entry helper. It needs
# nothing but the assertion.
add_library(swivelo_vst STATIC
  platform/vst/AEffEditor.cpp
  platform/vst/AudioEffect.cpp
  platform/vst/AudioEffectX.cpp
  platform/vst/VstEntry.cpp
  platform/vst/VstString.cpp)
target_link_libraries(swivelo_vst PUBLIC swivelo_assert)

# Turns a MODULE target into something a Linux VST 2.4 host loads: no "lib"
# prefix, hidden visibility, and a version script that exports only the two
# entry names (VSTPluginMain, main) whatever the linked libraries declare.
# An optional second argument names another version script.
function(swivelo_vst_module target)
  set(exports_map ${PROJECT_SOURCE_DIR}/src/platform/vst/exports.map)
  if(ARGC GREATER 1)
    set(exports_map ${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${exports_map})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${exports_map}")
  # Unresolved symbols fail the link instead of the host's dlopen. The
  # sanitizer runtimes are resolved at load time, so not with them.
  if(NOT SWIVELO_SANITIZE AND NOT SWIVELO_TSAN)
    target_link_options(${target} PRIVATE "LINKER:-z,defs")
  endif()
endfunction()
