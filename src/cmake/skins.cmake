# Skins: the bitmap cache, the editor's font, the image panel and the
# compiled-in skin images, plus the program that draws those images.
block()
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo fontconfig)

  add_library(swivelo_skins STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/Bitmaps.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/BitmapsDestroyer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/Font.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/ImagePanel.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/SkinImages.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/SkinPixels.cpp)
  target_include_directories(swivelo_skins PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(swivelo_skins PUBLIC ${wxWidgets_DEFINITIONS})
  target_include_directories(swivelo_skins SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
  target_link_libraries(swivelo_skins PUBLIC swivelo_engine ${wxWidgets_LIBRARIES})
  # The generated images are sources of SkinImages.cpp.
  set(SWIVELO_SKIN_XPMS)
  foreach(image background splash knob_on logo_mouse_over wave_buttons menu menu_quality)
    list(APPEND SWIVELO_SKIN_XPMS ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/skins/bmp_${image}.xpm)
  endforeach()
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/gui/base/SkinImages.cpp
    PROPERTIES OBJECT_DEPENDS "${SWIVELO_SKIN_XPMS}")

  # The images' pixels, prepared from the XPM files at build time
  # (hx::bmp_*_pixels): the editor starts without decoding XPM text. The
  # generator reads plain C++ and links nothing, so it builds wherever the
  # library does, sanitizers included.
  add_executable(swivelo_make_skin_pixels
    ${PROJECT_SOURCE_DIR}/tools/artwork/make_skin_pixels.cpp
    ${PROJECT_SOURCE_DIR}/tools/artwork/DecodedXpm.cpp
    ${PROJECT_SOURCE_DIR}/tools/artwork/XpmSource.cpp)
  set_target_properties(swivelo_make_skin_pixels PROPERTIES OUTPUT_NAME swivelo-make-skin-pixels
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  set(pixels_dir ${CMAKE_CURRENT_BINARY_DIR}/skin-pixels)
  file(MAKE_DIRECTORY ${pixels_dir})
  foreach(image background splash knob_on logo_mouse_over wave_buttons menu menu_quality)
    set(xpm ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/skins/bmp_${image}.xpm)
    set(pixels ${pixels_dir}/bmp_${image}_pixels.cpp)
    add_custom_command(OUTPUT ${pixels}
      COMMAND swivelo_make_skin_pixels ${xpm} ${pixels} bmp_${image}_pixels
      DEPENDS swivelo_make_skin_pixels ${xpm}
      COMMENT "Preparing the pixels of bmp_${image}.xpm"
      VERBATIM)
    # Without -g0 the debugging information would hold every byte again.
    set_source_files_properties(${pixels} PROPERTIES COMPILE_OPTIONS -g0)
    target_sources(swivelo_skins PRIVATE ${pixels})
  endforeach()

  # The artwork generator. The XPM files it writes are committed; run the
  # target swivelo_regenerate_skins after changing a drawing, and the test
  # SkinArtworkReproducible proves the committed files are its output.
  add_executable(swivelo_make_skins
    ${PROJECT_SOURCE_DIR}/tools/artwork/make_skins.cpp
    ${PROJECT_SOURCE_DIR}/tools/artwork/Xpm.cpp)
  target_link_libraries(swivelo_make_skins PRIVATE PkgConfig::CAIRO)
  set_target_properties(swivelo_make_skins PROPERTIES OUTPUT_NAME swivelo-make-skins
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  add_custom_target(swivelo_regenerate_skins
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/skins-preview ${PROJECT_SOURCE_DIR}/docs
    COMMAND swivelo_make_skins --out ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/skins --png ${CMAKE_BINARY_DIR}/skins-preview
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/skins-preview/editor_preview.png ${PROJECT_SOURCE_DIR}/docs/editor-preview.png
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/skins-preview/bmp_splash.png ${PROJECT_SOURCE_DIR}/docs/about-preview.png
    COMMENT "Drawing the skin images into src/gui/base/skins"
    VERBATIM)
endblock()
