# Turns a MODULE target into something a Linux VST 2.4 host loads: no "lib"
# prefix, hidden visibility, and a version script that exports only the two
# entry names (VSTPluginMain, main) whatever the linked libraries declare.
set(SWIVELO_VST_EXPORTS_MAP ${CMAKE_CURRENT_LIST_DIR}/../platform/vst/exports.map CACHE INTERNAL "")

function(swivelo_vst_module target)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${SWIVELO_VST_EXPORTS_MAP})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${SWIVELO_VST_EXPORTS_MAP}")
  # Unresolved symbols fail the link instead of the host's dlopen. The
  # sanitizer runtimes are resolved at load time, so not with them.
  if(NOT SWIVELO_SANITIZE)
    target_link_options(${target} PRIVATE "LINKER:-z,defs")
  endif()
endfunction()
