#pragma once

#include <cstdint>

class wxBitmap;

namespace hx {

// A compiled-in skin image's pixels, prepared at build time from its XPM
// data by swivelo-make-skin-pixels (tools/artwork): exactly what the
// toolkit's XPM decoder gives, without the text decoding at start-up, which
// took about a hundred milliseconds for the seven skins.
struct SkinPixels
{
    int width;
    int height;
    // width * height RGB triples, rows top to bottom; read-only data.
    unsigned char const* rgb;
    // Whether the XPM has a transparent colour ("None"); its pixels then hold
    // maskColour (0xRRGGBB), which no other colour of the image has.
    bool hasMask;
    uint32_t maskColour;

    // The bitmap the XPM data decodes to. Toolkit thread.
    wxBitmap toBitmap() const;
};

} // namespace hx
