#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artwork {

// XPM data decoded to the pixels the toolkit's XPM decoder gives for it
// (wxImage from XPM data), byte for byte, mask included; the editor takes
// these instead of decoding text at start-up.
struct DecodedXpm
{
    int width = 0;
    int height = 0;
    // width * height RGB triples, rows top to bottom. Pixels of the
    // transparent colour hold the mask colour.
    std::vector<uint8_t> rgb;
    // Set when a colour is "None": its pixels are transparent.
    bool hasMask = false;
    // 0xRRGGBB: the smallest value no colour of the table holds. A "None"
    // entry holds the colour of the entry before it (black when first),
    // which is what the toolkit's decoder leaves in it.
    uint32_t maskColour = 0;
};

// Decodes the strings of XPM data (header, colours, rows). Reads the form our
// artwork has: a four-number header, one to four characters per pixel, each
// colour "<key> c #RRGGBB" or "<key> c None" (at most one), rows of exactly
// width keys, all known. Anything else fails with `error` set; the toolkit
// would read some of it differently or not at all.
bool decodeXpm(std::vector<std::string> const& lines, DecodedXpm& image, std::string& error);

} // namespace artwork
