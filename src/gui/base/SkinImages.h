#pragma once

#include "gui/base/SkinPixels.h"

// The editor's skin images, compiled in as XPM data. Their pixels are drawn
// by tools/artwork (swivelo-make-skins), which writes src/gui/base/skins.
// The XPM data is the images' source and names them (Bitmaps' key); the
// build prepares each one's pixels from it (bmp_*_pixels), which the editor
// takes instead of decoding the text.

namespace hx {

// Editor background, 499 x 669.
extern char const* const* const bmp_background_xpm;
// About screen, 499 x 669.
extern char const* const* const bmp_splash_xpm;
// Speed knob: 101 frames of 33 x 33 stacked, frame 0 (value 0) at the top.
extern char const* const* const bmp_knob_on_xpm;
// The logo area while the pointer is over it, 74 x 42.
extern char const* const* const bmp_logo_mouse_over_xpm;
// Fourteen command-button strips of 54 x 18 (normal, pointer over, pressed)
// at the rows of kWaveButtonStripRows.
extern char const* const* const bmp_wave_buttons_xpm;
// Menu field, 86 x 28: normal frame above the pointer-over frame.
extern char const* const* const bmp_menu_xpm;
// Interpolation menu field, 140 x 28, laid out as bmp_menu_xpm.
extern char const* const* const bmp_menu_quality_xpm;

// The pixels prepared from the XPM data of the same name.
extern SkinPixels const bmp_background_pixels;
extern SkinPixels const bmp_splash_pixels;
extern SkinPixels const bmp_knob_on_pixels;
extern SkinPixels const bmp_logo_mouse_over_pixels;
extern SkinPixels const bmp_wave_buttons_pixels;
extern SkinPixels const bmp_menu_pixels;
extern SkinPixels const bmp_menu_quality_pixels;

// The prepared pixels of one of the images above, by its XPM data; null for
// any other XPM data.
SkinPixels const* preparedSkinPixels(char const* const* xpm);

// Top row of each command button's strip in bmp_wave_buttons_xpm, by button id.
constexpr int kWaveButtonStripRows[14] = {0, 29, 58, 78, 98, 118, 138, 158, 187, 207, 227, 247, 276, 296};

} // namespace hx
