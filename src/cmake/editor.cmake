# The editor: toolkit windows, controls, the waveform editor and the
# host-window adoption, in a library of its own so that the engine
# (swivelo_engine) links nothing of wxWidgets and its tests need no display. The
# pointer layer, our stand-in for a relative pointer mode, is a platform
# library of its own below it.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

add_library(swivelo_pointer STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/pointer/PlainPointerLayer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/pointer/PointerLayers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/pointer/X11PointerLayer.cpp)
target_include_directories(swivelo_pointer PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(swivelo_pointer PUBLIC X11::X11 X11::Xfixes PkgConfig::GTK3)

add_library(swivelo_editor STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/AudioEditor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/HiddenFrame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/Mouse.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/WindowStyle.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/WxWindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/base/X11ErrorTrap.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/AudioControl.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/Button.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/HorizontalSwitch.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/InfoLabel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/Knob.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/Label.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/Menu.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/MouseMovable.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/ParamDisplay.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/PopupMenu.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/Splash.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/SplashClickArea.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/StringConverter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/WaveControl.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/WaveControlGlCanvas.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/WaveControlGlCanvasFactory.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/gui/control/WaveControlGlCanvasRotated.cpp)
target_include_directories(swivelo_editor PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(swivelo_editor PUBLIC ${wxWidgets_DEFINITIONS})
target_include_directories(swivelo_editor SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_link_libraries(swivelo_editor PUBLIC swivelo_engine swivelo_skins swivelo_pointer ${wxWidgets_LIBRARIES} OpenGL::GL X11::X11 X11::xcb PkgConfig::GTK3)
