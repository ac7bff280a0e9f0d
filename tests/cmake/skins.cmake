# Skins: bitmap cache, font, image panel and the decoded skin images. They
# need a display; without one the executable runs inside a private Xvfb
# (run-with-display.sh, which also holds the leak checker's toolkit rules).
add_executable(swivelo_skins_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/BitmapsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/FontTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/ImagePanelTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/ScreenPixels.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/SkinImagesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/SkinPixelsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/SkinsTestMain.cpp
  ${PROJECT_SOURCE_DIR}/tools/artwork/DecodedXpm.cpp)
find_package(X11 REQUIRED)
# The pixel generator's decoder, checked against the toolkit's.
target_include_directories(swivelo_skins_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/artwork)
target_link_libraries(swivelo_skins_tests PRIVATE swivelo_skins GTest::gtest X11::X11)
add_test(NAME SkinsGuiTests
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-with-display.sh $<TARGET_FILE:swivelo_skins_tests>)

# The committed skin images are exactly what the generator draws.
add_test(NAME SkinArtworkReproducible
  COMMAND swivelo_make_skins --check ${PROJECT_SOURCE_DIR}/src/gui/base/skins)

# The generator's palette reduction, which fixes the images' colour counts,
# and how the pixel generator reads XPM files.
add_executable(swivelo_artwork_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/artwork/DecodedXpmTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/artwork/XpmSourceTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/artwork/XpmTest.cpp
  ${PROJECT_SOURCE_DIR}/tools/artwork/DecodedXpm.cpp
  ${PROJECT_SOURCE_DIR}/tools/artwork/Xpm.cpp
  ${PROJECT_SOURCE_DIR}/tools/artwork/XpmSource.cpp)
target_include_directories(swivelo_artwork_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/artwork)
target_link_libraries(swivelo_artwork_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(swivelo_artwork_tests DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS artwork)
