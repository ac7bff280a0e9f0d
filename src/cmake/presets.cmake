# The preset library and its online exchange. Needs wxBase and wxNet only: the
# e-mail prompt and the messages go through PresetUserInterface, whose
# dialog-based implementation the editor supplies.
function(swivelo_add_presets_library)
  # In a function, so the net component's variables do not replace the
  # top-level wxWidgets_LIBRARIES that other targets use.
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS net base)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/presets)
  add_library(swivelo_presets STATIC
    ${dir}/Base64.cpp
    ${dir}/Hash.cpp
    ${dir}/Preset.cpp
    ${dir}/PresetManager.cpp
    ${dir}/StderrPresetUserInterface.cpp
    ${dir}/WebAccess.cpp)
  target_include_directories(swivelo_presets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(swivelo_presets PUBLIC swivelo_engine ${wxWidgets_LIBRARIES})
endfunction()
swivelo_add_presets_library()
