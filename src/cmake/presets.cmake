# The preset library and its online exchange, and its dialogs.
#
# swivelo_presets needs wxBase and libcurl only: the e-mail prompt and the
# messages go through PresetUserInterface. swivelo_presets_ui adds the
# toolkit's dialogs (DialogPresetUserInterface) and the default manager's
# constructor that uses them, and links wx core.
function(swivelo_add_presets_libraries)
  # In a function, so these components' variables do not replace the
  # top-level wxWidgets_LIBRARIES that other targets use.
  find_package(CURL REQUIRED)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/presets)
  add_library(swivelo_presets STATIC
    ${dir}/Base64.cpp
    ${dir}/Hash.cpp
    ${dir}/Preset.cpp
    ${dir}/PresetManager.cpp
    ${dir}/StderrPresetUserInterface.cpp
    ${dir}/UnicodeText.cpp
    ${dir}/WebAccess.cpp)
  target_include_directories(swivelo_presets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(swivelo_presets PUBLIC ${wxWidgets_DEFINITIONS})
  target_include_directories(swivelo_presets SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
  target_link_libraries(swivelo_presets PUBLIC swivelo_engine ${wxWidgets_LIBRARIES} PRIVATE CURL::libcurl)

  find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
  add_library(swivelo_presets_ui STATIC
    ${dir}/DialogPresetUserInterface.cpp
    ${dir}/PresetManagerWithDialogs.cpp)
  target_link_libraries(swivelo_presets_ui PUBLIC swivelo_presets ${wxWidgets_LIBRARIES})
endfunction()
swivelo_add_presets_libraries()
