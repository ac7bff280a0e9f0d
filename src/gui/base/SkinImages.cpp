/*
 * Keeps the generated XPM arrays in an unnamed namespace, publishes them through pointers in hx,
 * and maps each array's address to the pixels prepared from it at build time. A caller holding one
 * of these XPM pointers can then take the prepared pixels instead of decoding the text.
 */
#include "gui/base/SkinImages.h"

// The generated files define static arrays; they are kept out of the global
// namespace here and published through the pointers below.
namespace {
#include "gui/base/skins/bmp_background.xpm"
#include "gui/base/skins/bmp_knob_on.xpm"
#include "gui/base/skins/bmp_logo_mouse_over.xpm"
#include "gui/base/skins/bmp_menu.xpm"
#include "gui/base/skins/bmp_menu_quality.xpm"
#include "gui/base/skins/bmp_splash.xpm"
#include "gui/base/skins/bmp_wave_buttons.xpm"
} // namespace

namespace hx {

// Each pointer holds the address of the array itself, so it compares equal to the entry
// preparedSkinPixels looks for.
char const* const* const bmp_background_xpm = ::bmp_background_xpm;
char const* const* const bmp_splash_xpm = ::bmp_splash_xpm;
char const* const* const bmp_knob_on_xpm = ::bmp_knob_on_xpm;
char const* const* const bmp_logo_mouse_over_xpm = ::bmp_logo_mouse_over_xpm;
char const* const* const bmp_wave_buttons_xpm = ::bmp_wave_buttons_xpm;
char const* const* const bmp_menu_xpm = ::bmp_menu_xpm;
char const* const* const bmp_menu_quality_xpm = ::bmp_menu_quality_xpm;

SkinPixels const* preparedSkinPixels(char const* const* xpm)
{
    struct Prepared
    {
        char const* const* xpm;
        SkinPixels const* pixels;
    };
    static Prepared const kPrepared[] = {
        {::bmp_background_xpm, &bmp_background_pixels},     {::bmp_splash_xpm, &bmp_splash_pixels},
        {::bmp_knob_on_xpm, &bmp_knob_on_pixels},           {::bmp_logo_mouse_over_xpm, &bmp_logo_mouse_over_pixels},
        {::bmp_wave_buttons_xpm, &bmp_wave_buttons_pixels}, {::bmp_menu_xpm, &bmp_menu_pixels},
        {::bmp_menu_quality_xpm, &bmp_menu_quality_pixels},
    };
    // Matches by address, not by content: an XPM array with the same text at another address gets
    // null. This is a linear scan over seven entries.
    for (Prepared const& prepared : kPrepared)
        if (prepared.xpm == xpm)
            return prepared.pixels;
    return nullptr;
}

} // namespace hx
