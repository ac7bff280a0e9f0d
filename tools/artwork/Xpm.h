#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artwork {

// An opaque RGB image, one 0x00RRGGBB word per pixel, rows top to bottom.
struct Rgb
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The image reduced to a bounded palette: every pixel is an index into
// `palette`, which holds only colours that some pixel uses.
struct Indexed
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> palette;
    std::vector<uint16_t> indices;
};

// Median cut: the colour cube is split, box by box, at the weighted median of
// its longest axis until `colours` boxes exist; each box becomes its
// pixel-weighted mean, and each pixel takes the nearest mean. Colours the cut
// lost (equal or unused means) are made up with image colours taken exactly,
// so the palette holds exactly `colours` colours, all used, whenever the image
// has enough distinct colours; fewer otherwise. Every step orders its inputs
// completely, so the result depends on the pixels alone (reproducible byte
// for byte).
Indexed quantise(Rgb const& image, int colours);

// XPM text of the image as a C array named `name`, with one or two characters
// per pixel (one allows at most 93 colours).
std::string toXpm(Indexed const& image, std::string const& name, int charsPerPixel);

// The indexed image expanded back to RGB (for previews).
Rgb expand(Indexed const& image);

} // namespace artwork
