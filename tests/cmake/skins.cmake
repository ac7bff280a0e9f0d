# Skins: bitmap cache, font, image panel and the decoded skin images. They
# need a display; without one the executable runs inside a private Xvfb.
add_executable(swivelo_skins_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/BitmapsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/FontTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/ImagePanelTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/ScreenPixels.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/SkinImagesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/SkinsTestMain.cpp)
find_package(X11 REQUIRED)
target_link_libraries(swivelo_skins_tests PRIVATE swivelo_skins GTest::gtest X11::X11)
add_test(NAME SkinsGuiTests
  COMMAND sh -c "if [ -z \"$DISPLAY\" ]; then exec xvfb-run -a -s '-screen 0 1280x1024x24' \"$@\"; else exec \"$@\"; fi"
          sh $<TARGET_FILE:swivelo_skins_tests>)

# The committed skin images are exactly what the generator draws.
add_test(NAME SkinArtworkReproducible
  COMMAND swivelo_make_skins --check ${PROJECT_SOURCE_DIR}/src/gui/base/skins)
