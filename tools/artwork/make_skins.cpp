// Draws the editor's seven skin images and writes them as XPM sources.
//
//   swivelo-make-skins --out DIR     write DIR/bmp_*.xpm
//   swivelo-make-skins --check DIR   redraw and compare with DIR/bmp_*.xpm byte for byte
//   swivelo-make-skins --png DIR     also write PNG previews of the quantised images
//
// Everything is drawn with cairo into image surfaces (no display), with text
// hinting off and a fixed noise seed, then reduced to a bounded palette: the
// same program on the same libraries gives the same bytes.

#include "Xpm.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using artwork::Indexed;
using artwork::Rgb;

// Every angle below is in radians. On cairo's surfaces y grows downward, so positive angles turn
// clockwise.
constexpr double kPi = 3.14159265358979323846;

// Editor geometry, in background pixels (where the controls sit on the panel).
constexpr int kPanelWidth = 499;
constexpr int kPanelHeight = 669;
// The waveform screen's rectangle. waveformWell draws it, and the preview clips its sample curve
// to it.
constexpr int kWaveX = 20, kWaveY = 24, kWaveW = 272, kWaveH = 610;
constexpr int kLogoX = 400, kLogoY = 13, kLogoW = 74, kLogoH = 42;
// Frame f of the knob strip is drawn at start + sweep * f / 100, so 101 frames run from f = 0 to
// 100. The strip is 33 * 101 = 3333 pixels high.
constexpr int kKnobX = 365, kKnobY = 328, kKnobSize = 33, kKnobFrames = 101;
constexpr int kButtonSize = 18;
constexpr int kPlateX = 306, kPlateW = 180;
constexpr int kLinkX = 31, kLinkY = 540;

// x and y place the button on the background; stripRow is the y of its three states in the button
// strip.
struct ButtonPlace
{
    int x, y, stripRow;
};
// Button id order: zoom, mirror, narrow, wider, move right, move left, move
// up, move down, flat, sine, triangle, random, snapshot, recall.
constexpr ButtonPlace kButtons[14] = {{360, 28, 0},    {314, 28, 29},   {314, 50, 58},   {314, 72, 78},  {314, 94, 98},
                                      {314, 116, 118}, {314, 138, 138}, {314, 160, 158}, {337, 28, 187}, {337, 50, 207},
                                      {337, 72, 227},  {337, 94, 247},  {360, 50, 276},  {360, 72, 296}};
// 54 is three 18-pixel states side by side. 314 covers the largest stripRow, 296, plus one
// 18-pixel key.
constexpr int kButtonStripW = 54, kButtonStripH = 314;

struct Colour
{
    double r, g, b;
};
// Splits 0xRRGGBB into cairo's 0..1 components, e.g. 0xff becomes 1.0.
Colour rgb(int hex)
{
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// The colour scheme: graphite chassis, ivory read-out plates, one amber accent.
Colour const kChassisTop = rgb(0x2e3239);
Colour const kChassisBottom = rgb(0x1a1d21);
Colour const kRim = rgb(0x08090b);
Colour const kRecess = rgb(0x15171b);
Colour const kPlate = rgb(0xd6d2c6);
Colour const kPlateShade = rgb(0xaaa698);
Colour const kPlateLight = rgb(0xefece4);
Colour const kPrintOnDark = rgb(0xa9afb8);
Colour const kPrintOnPlate = rgb(0x5a574f);
Colour const kAccent = rgb(0xe38b2f);
Colour const kAccentLight = rgb(0xf5b25e);
Colour const kScreen = rgb(0x0e1114);
Colour const kGrid = rgb(0x1c2329);
Colour const kGridStrong = rgb(0x2a353d);

void setColour(cairo_t* cr, Colour c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// A cairo image surface with the settings every drawing shares.
struct Canvas
{
    // The Canvas owns both the surface and the context and destroys them in reverse order. Copying
    // is deleted, so neither is destroyed twice.
    cairo_surface_t* surface;
    cairo_t* cr;
    int width, height;

    Canvas(int w, int h)
        : width(w)
        , height(h)
    {
        // RGB24 keeps each pixel in a 32-bit word whose top byte is unused. grab masks that byte
        // off; put writes the words as given.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cr = cairo_create(surface);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        // With hinting and hinted metrics off, glyph shapes and advances come from the outlines
        // alone.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    }
    ~Canvas()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    // Flushes pending drawing before reading the pixel memory directly. The rectangle must lie
    // within the surface.
    Rgb grab(int x, int y, int w, int h)
    {
        cairo_surface_flush(surface);
        unsigned char const* data = cairo_image_surface_get_data(surface);
        int const stride = cairo_image_surface_get_stride(surface);
        Rgb out;
        out.width = w;
        out.height = h;
        out.pixels.reserve(static_cast<size_t>(w) * h);
        for (int row = y; row < y + h; ++row) {
            uint32_t const* line = reinterpret_cast<uint32_t const*>(data + static_cast<size_t>(row) * stride);
            for (int col = x; col < x + w; ++col)
                out.pixels.push_back(line[col] & 0xffffff);
        }
        return out;
    }

    // Writes the words straight into the surface, then marks it dirty so that cairo's later
    // drawing sees them.
    void put(Rgb const& image, int x, int y)
    {
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        int const stride = cairo_image_surface_get_stride(surface);
        for (int row = 0; row < image.height; ++row) {
            uint32_t* line = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(row + y) * stride);
            for (int col = 0; col < image.width; ++col)
                line[col + x] = image.pixels[static_cast<size_t>(row) * image.width + col];
        }
        cairo_surface_mark_dirty(surface);
    }

    Rgb all() { return grab(0, 0, width, height); }
};

// Four quarter arcs, clockwise from the top-right corner. new_sub_path keeps the first arc from
// being joined to the current point.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// --- Text ---------------------------------------------------------------

enum class Align
{
    Left,
    Centre,
    Right
};

// textWidth calls this, so measuring in drawText also sets the face and size the letters are drawn
// with.
void selectFont(cairo_t* cr, double size, bool bold)
{
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Pair kerning of the capitals our captions use, in ems, as the face's own
// kerning gives them: letters are placed one by one (for the tracking), so
// cairo's toy text interface, which does not kern, would leave "P A" gaps.
double kerning(char left, char right)
{
    // Any pair not listed, lower case included, gets no kerning.
    struct Pair
    {
        char left;
        char right;
        double em;
    };
    static Pair const pairs[] = {{'A', 'T', -0.074}, {'A', 'V', -0.074}, {'A', 'W', -0.037}, {'A', 'Y', -0.074},
                                 {'F', 'A', -0.055}, {'L', 'T', -0.074}, {'L', 'V', -0.074}, {'L', 'W', -0.074},
                                 {'L', 'Y', -0.074}, {'P', 'A', -0.074}, {'T', 'A', -0.074}, {'V', 'A', -0.074},
                                 {'W', 'A', -0.037}, {'Y', 'A', -0.074}};
    for (Pair const& pair : pairs) {
        if (pair.left == left && pair.right == right) {
            return pair.em;
        }
    }
    return 0.0;
}

// Advance from letter i of `text` to the next: its own advance, the tracking
// and the pair's kerning.
double letterAdvance(cairo_t* cr, std::string const& text, size_t i, double size, double tracking)
{
    // Each letter is measured alone. The last letter adds neither tracking nor kerning, so a width
    // is the letters' advances plus the gaps between them. E.g. "AT" at size 10 with tracking 1 is
    // advance(A) + 1 - 0.74 + advance(T).
    char const one[2] = {text[i], 0};
    cairo_text_extents_t e;
    cairo_text_extents(cr, one, &e);
    if (i + 1 >= text.size()) {
        return e.x_advance;
    }
    return e.x_advance + tracking + kerning(text[i], text[i + 1]) * size;
}

// Width of a text drawn with `tracking` extra pixels between letters.
double textWidth(cairo_t* cr, std::string const& text, double size, bool bold, double tracking)
{
    selectFont(cr, size, bold);
    double w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        w += letterAdvance(cr, text, i, size, tracking);
    }
    return w;
}

void drawText(cairo_t* cr, std::string const& text, double x, double baseline, double size, bool bold, double tracking,
              Align align, Colour colour, double alpha = 1.0)
{
    // Centre moves the start left by half the width, Right by the whole width.
    double const w = textWidth(cr, text, size, bold, tracking);
    if (align == Align::Centre)
        x -= w / 2;
    else if (align == Align::Right)
        x -= w;
    setColour(cr, colour, alpha);
    for (size_t i = 0; i < text.size(); ++i) {
        char const one[2] = {text[i], 0};
        // Each letter starts at the x computed here, not where cairo_show_text left the current
        // point, so tracking and kerning take effect.
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, one);
        x += letterAdvance(cr, text, i, size, tracking);
    }
}

// Caption printed on the dark chassis: light ink, sunk by a dark edge above.
void captionOnDark(cairo_t* cr, std::string const& text, double x, double baseline, double size, Align align,
                   double tracking = 1.0)
{
    // The dark copy is drawn one pixel higher first, then the light ink over it, which leaves a
    // dark edge above each letter.
    drawText(cr, text, x, baseline - 1, size, true, tracking, align, kRim, 0.9);
    drawText(cr, text, x, baseline, size, true, tracking, align, kPrintOnDark);
}

// Caption engraved in an ivory plate: dark ink with a lit lower edge.
void captionOnPlate(cairo_t* cr, std::string const& text, double x, double baseline, double size, Align align,
                    double tracking = 0.8)
{
    // Here the lit copy sits one pixel lower, under the dark ink.
    drawText(cr, text, x, baseline + 1, size, true, tracking, align, kPlateLight);
    drawText(cr, text, x, baseline, size, true, tracking, align, kPrintOnPlate);
}

// --- Chassis ------------------------------------------------------------

// Deterministic noise (a 32-bit linear congruential generator).
struct Noise
{
    // state starts as the seed. next returns bits 8 to 23 of the new state, scaled to lie within
    // -0.5 and 0.5.
    uint32_t state;
    double next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        return ((state >> 8) & 0xffff) / 65535.0 - 0.5;
    }
};

void brushedChassis(Canvas& canvas, uint32_t seed)
{
    cairo_t* cr = canvas.cr;
    // A vertical gradient from the chassis top colour to its bottom colour over the whole height.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, canvas.height);
    cairo_pattern_add_color_stop_rgb(g, 0, kChassisTop.r, kChassisTop.g, kChassisTop.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kChassisBottom.r, kChassisBottom.g, kChassisBottom.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);

    // Horizontal brushing: each row shifted a little, with faint grain along it.
    Noise noise{seed};
    // Pending drawing is flushed before the pixels are edited in memory.
    cairo_surface_flush(canvas.surface);
    unsigned char* data = cairo_image_surface_get_data(canvas.surface);
    int const stride = cairo_image_surface_get_stride(canvas.surface);
    for (int y = 0; y < canvas.height; ++y) {
        // rowShift moves a whole row by up to about 1.1 levels. grain keeps 0.85 of its last value
        // and adds new noise, so it drifts slowly along the row.
        double const rowShift = 2.2 * noise.next();
        uint32_t* line = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        double grain = 0;
        for (int x = 0; x < canvas.width; ++x) {
            grain = 0.85 * grain + 0.9 * noise.next();
            // The sum is rounded to whole levels and added to all three channels, each clamped to
            // 0..255.
            int const delta = static_cast<int>(std::lround(rowShift + grain));
            uint32_t p = line[x];
            uint32_t out = 0;
            for (int shift = 16; shift >= 0; shift -= 8) {
                int v = static_cast<int>((p >> shift) & 0xff) + delta;
                v = v < 0 ? 0 : (v > 255 ? 255 : v);
                out |= static_cast<uint32_t>(v) << shift;
            }
            line[x] = out;
        }
    }
    // The surface is marked dirty before cairo draws the bevel over the edited pixels.
    cairo_surface_mark_dirty(canvas.surface);

    // Bevel of the front plate.
    cairo_set_line_width(cr, 1);
    // A light edge on the left and top, a dark one on the right and bottom. Half-pixel coordinates
    // put the 1-pixel lines on pixel centres.
    setColour(cr, rgb(0xffffff), 0.10);
    cairo_move_to(cr, 0.5, canvas.height - 1);
    cairo_line_to(cr, 0.5, 0.5);
    cairo_line_to(cr, canvas.width - 1, 0.5);
    cairo_stroke(cr);
    setColour(cr, kRim, 0.8);
    cairo_move_to(cr, canvas.width - 0.5, 0);
    cairo_line_to(cr, canvas.width - 0.5, canvas.height - 0.5);
    cairo_line_to(cr, 0, canvas.height - 0.5);
    cairo_stroke(cr);
}

void screw(cairo_t* cr, double cx, double cy, double angle)
{
    // A faint light disc slightly lower comes first, then the shaded head, its rim and the slot at
    // angle.
    cairo_arc(cr, cx, cy + 0.6, 4.6, 0, 2 * kPi);
    setColour(cr, rgb(0xffffff), 0.08);
    cairo_fill(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 1.5, cy - 1.5, 0.5, cx, cy, 4.5);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.62, 0.64, 0.67);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.22, 0.23, 0.25);
    cairo_arc(cr, cx, cy, 4.2, 0, 2 * kPi);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColour(cr, kRim, 0.9);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.2);
    setColour(cr, rgb(0x0c0d0f), 0.85);
    cairo_move_to(cr, cx - 3 * std::cos(angle), cy - 3 * std::sin(angle));
    cairo_line_to(cr, cx + 3 * std::cos(angle), cy + 3 * std::sin(angle));
    cairo_stroke(cr);
}

void corners(Canvas& canvas)
{
    double const w = canvas.width, h = canvas.height;
    // Each screw gets its own slot angle.
    screw(canvas.cr, 8.5, 8.5, 0.6);
    screw(canvas.cr, w - 8.5, 8.5, 2.1);
    screw(canvas.cr, 8.5, h - 8.5, 1.2);
    screw(canvas.cr, w - 8.5, h - 8.5, 0.2);
}

// A well sunk into the chassis: dark floor, shadowed top edge, lit lower edge.
void recess(cairo_t* cr, double x, double y, double w, double h, double r, Colour floor)
{
    // A rim one pixel outside, then the floor, then a faint highlight just under the well and a
    // shadow along its top.
    roundedRect(cr, x - 1, y - 1, w + 2, h + 2, r + 1);
    setColour(cr, kRim);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, r);
    setColour(cr, floor);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    setColour(cr, rgb(0xffffff), 0.09);
    cairo_move_to(cr, x + r, y + h + 1.5);
    cairo_line_to(cr, x + w - r, y + h + 1.5);
    cairo_stroke(cr);
    setColour(cr, rgb(0x000000), 0.35);
    cairo_move_to(cr, x + r, y + 0.5);
    cairo_line_to(cr, x + w - r, y + 0.5);
    cairo_stroke(cr);
}

// An ivory read-out plate. Its inside is one flat colour so that the menu
// frames and the labels cut from it join without a seam wherever they sit.
void plate(cairo_t* cr, double x, double y, double w, double h)
{
    // The same construction as recess with the plate colours: a rim, a flat fill, two shade lines
    // along the top and a faint highlight below.
    roundedRect(cr, x - 1, y - 1, w + 2, h + 2, 4);
    setColour(cr, kRim);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, 3);
    setColour(cr, kPlate);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    setColour(cr, kPlateShade);
    cairo_move_to(cr, x + 2, y + 0.5);
    cairo_line_to(cr, x + w - 2, y + 0.5);
    cairo_stroke(cr);
    setColour(cr, kPlateShade, 0.5);
    cairo_move_to(cr, x + 1, y + 1.5);
    cairo_line_to(cr, x + w - 1, y + 1.5);
    cairo_stroke(cr);
    setColour(cr, rgb(0xffffff), 0.10);
    cairo_move_to(cr, x + 2, y + h + 1.5);
    cairo_line_to(cr, x + w - 2, y + h + 1.5);
    cairo_stroke(cr);
}

// --- Small drawings ---------------------------------------------------------

void swoosh(cairo_t* cr, double x0, double x1, double y, double amplitude, double width, Colour colour, double alpha)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, colour, alpha);
    int const steps = 64;
    for (int i = 0; i <= steps; ++i) {
        double const t = static_cast<double>(i) / steps;
        double const px = x0 + t * (x1 - x0);
        // One sine period whose height grows from 0.35 of amplitude at the left to the full
        // amplitude at the right.
        double const py = y - amplitude * std::sin(2 * kPi * t) * (0.35 + 0.65 * t);
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_stroke(cr);
    // The cap is set back to butt, so later strokes are not rounded.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void logo(cairo_t* cr, double x, double y, bool hover)
{
    // The hover state adds a faint fill and an accent outline behind the logo.
    if (hover) {
        roundedRect(cr, x + 0.5, y + 0.5, kLogoW - 1, kLogoH - 1, 4);
        setColour(cr, rgb(0xffffff), 0.05);
        cairo_fill_preserve(cr);
        setColour(cr, kAccent, 0.65);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    double const cx = x + kLogoW / 2.0;
    Colour const word = hover ? kAccentLight : rgb(0xd9dce1);
    // The shadow copy is one pixel lower than the word.
    drawText(cr, "SWIVELO", cx, y + 19, 12.5, true, 1.0, Align::Centre, kRim, 0.9);
    drawText(cr, "SWIVELO", cx, y + 18, 12.5, true, 1.0, Align::Centre, word);
    swoosh(cr, x + 9, x + kLogoW - 9, y + 26, 3.2, 1.6, hover ? kAccentLight : kAccent, 1.0);
    drawText(cr, "STEREO PANNER", cx, y + 37, 6.5, true, 0.9, Align::Centre, hover ? rgb(0xe8d6bd) : kPrintOnDark);
}

void waveformWell(cairo_t* cr)
{
    // The well reaches 5 pixels beyond the screen on every side.
    recess(cr, kWaveX - 5, kWaveY - 5, kWaveW + 10, kWaveH + 10, 5, kRecess);
    cairo_rectangle(cr, kWaveX, kWaveY, kWaveW, kWaveH);
    setColour(cr, kScreen);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    for (int k = 1; k < 8; ++k) {
        // Seven lines at the eighths of the height. floor + 0.5 puts each on a pixel centre; e.g.
        // k = 1 gives floor(24 + 76.25) + 0.5 = 100.5.
        double const y = std::floor(kWaveY + kWaveH * k / 8.0) + 0.5;
        setColour(cr, kGrid);
        cairo_move_to(cr, kWaveX, y);
        cairo_line_to(cr, kWaveX + kWaveW, y);
        cairo_stroke(cr);
    }
    // Lines at the quarters of the width; the middle one, at the centre of the pan axis, is
    // stronger.
    for (int k = 1; k < 4; ++k) {
        double const x = std::floor(kWaveX + kWaveW * k / 4.0) + 0.5;
        setColour(cr, k == 2 ? kGridStrong : kGrid);
        cairo_move_to(cr, x, kWaveY);
        cairo_line_to(cr, x, kWaveY + kWaveH);
        cairo_stroke(cr);
    }
    // Pan axis across the top, time running down the left margin.
    captionOnDark(cr, "L", kWaveX + 2, 15, 8, Align::Left);
    captionOnDark(cr, "C", kWaveX + kWaveW / 2.0, 15, 8, Align::Centre);
    captionOnDark(cr, "R", kWaveX + kWaveW - 2, 15, 8, Align::Right);
    cairo_save(cr);
    // A quarter turn clockwise, so "TIME" reads downward along the margin; cairo_restore undoes
    // the turn.
    cairo_translate(cr, 10.5, kWaveY + kWaveH / 2.0);
    cairo_rotate(cr, kPi / 2);
    captionOnDark(cr, "TIME", 0, 3, 7.5, Align::Centre, 2.0);
    cairo_restore(cr);
    setColour(cr, kPrintOnDark);
    // A small triangle pointing down, below the label.
    cairo_move_to(cr, 7.5, kWaveY + kWaveH / 2.0 + 22);
    cairo_line_to(cr, 13.5, kWaveY + kWaveH / 2.0 + 22);
    cairo_line_to(cr, 10.5, kWaveY + kWaveH / 2.0 + 27);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void grille(cairo_t* cr, double x, double y, int columns, int rows)
{
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Odd rows are shifted by half a column, which staggers the holes.
            double const cx = x + c * 9 + (r % 2) * 4.5;
            double const cy = y + r * 8;
            cairo_arc(cr, cx, cy + 0.6, 2.1, 0, 2 * kPi);
            setColour(cr, rgb(0xffffff), 0.07);
            cairo_fill(cr);
            cairo_arc(cr, cx, cy, 2.0, 0, 2 * kPi);
            setColour(cr, rgb(0x050607));
            cairo_fill(cr);
        }
    }
}

// The rectangle must lie within image.
Rgb crop(Rgb const& image, int x, int y, int w, int h)
{
    Rgb piece;
    piece.width = w;
    piece.height = h;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
            piece.pixels.push_back(image.pixels[static_cast<size_t>(row) * image.width + col]);
    return piece;
}

// --- Images -------------------------------------------------------------

struct Background
{
    Rgb image;
    Rgb logoBase; // the panel under the logo before the logo is printed
};

// The logo's base is grabbed before the logo is printed, so the hover image is drawn onto the same
// bare chassis.
Background drawBackground()
{
    Canvas canvas(kPanelWidth, kPanelHeight);
    cairo_t* cr = canvas.cr;
    // A fixed seed gives the same grain on every run.
    brushedChassis(canvas, 0x5111e10u);
    corners(canvas);
    waveformWell(cr);
    captionOnDark(cr, "SWIVELO  -  DRAWN-WAVEFORM STEREO PANNER", kWaveX + kWaveW / 2.0, 656, 7.5, Align::Centre, 1.4);

    // Command buttons sit in one dark well; the spare corner carries a hint.
    captionOnDark(cr, "WAVE TOOLS", 310, 15, 7.5, Align::Left, 1.4);
    // One well holds every command button; drawButtonStrip cuts each key's surroundings from it.
    recess(cr, kPlateX, 20, 80, 166, 5, kRecess);
    drawText(cr, "SHIFT-", 357.5, 136, 7, true, 0.8, Align::Centre, rgb(0x6d737c));
    drawText(cr, "CLICK", 357.5, 146, 7, true, 0.8, Align::Centre, rgb(0x6d737c));
    drawText(cr, "FOR FINE", 357.5, 160, 6, true, 0.6, Align::Centre, rgb(0x5a6068));
    drawText(cr, "STEPS", 357.5, 169, 6, true, 0.6, Align::Centre, rgb(0x5a6068));

    grille(cr, 409, 84, 7, 12);

    // Read-out plates: waveform choice, LFO, interpolation with information.
    captionOnDark(cr, "WAVEFORM", kPlateX + 4, 206, 7.5, Align::Left, 1.4);
    plate(cr, kPlateX, 212, kPlateW, 30);
    captionOnPlate(cr, "EDIT", 335, 231, 7, Align::Right, 0.6);

    captionOnDark(cr, "LFO", kPlateX + 4, 266, 7.5, Align::Left, 1.4);
    plate(cr, kPlateX, 272, kPlateW, 120);
    captionOnPlate(cr, "PLAY", 335, 297, 7, Align::Right, 0.6);
    captionOnPlate(cr, "MODE", 335, 318, 7, Align::Right, 0.6);
    captionOnPlate(cr, "RATE", 335, 339, 7, Align::Right, 0.6);

    captionOnDark(cr, "INTERPOLATION", kPlateX + 4, 421, 7.5, Align::Left, 1.4);
    plate(cr, kPlateX, 427, kPlateW, 140);
    cairo_set_line_width(cr, 1);
    setColour(cr, kPlateShade);
    cairo_move_to(cr, kPlateX + 8, 457.5);
    cairo_line_to(cr, kPlateX + kPlateW - 8, 457.5);
    cairo_stroke(cr);
    setColour(cr, kPlateLight);
    cairo_move_to(cr, kPlateX + 8, 458.5);
    cairo_line_to(cr, kPlateX + kPlateW - 8, 458.5);
    cairo_stroke(cr);
    captionOnPlate(cr, "INFO", kPlateX + 6, 470, 6.5, Align::Left);

    grille(cr, 313, 596, 20, 6);

    Background out;
    // grab flushes, so logoBase holds everything drawn up to here and nothing of the logo.
    out.logoBase = canvas.grab(kLogoX, kLogoY, kLogoW, kLogoH);
    logo(cr, kLogoX, kLogoY, false);
    out.image = canvas.all();
    return out;
}

Rgb drawSplash()
{
    Canvas canvas(kPanelWidth, kPanelHeight);
    cairo_t* cr = canvas.cr;
    // The splash uses its own seed, so its grain differs from the background's.
    brushedChassis(canvas, 0xab0e7u);
    corners(canvas);
    double const cx = kPanelWidth / 2.0;

    // Soft light behind the name.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, 150, 10, cx, 150, 230);
    cairo_pattern_add_color_stop_rgba(glow, 0, kAccent.r, kAccent.g, kAccent.b, 0.16);
    cairo_pattern_add_color_stop_rgba(glow, 1, kAccent.r, kAccent.g, kAccent.b, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    drawText(cr, "SWIVELO", cx, 164, 62, true, 5, Align::Centre, kRim, 0.9);
    drawText(cr, "SWIVELO", cx, 161, 62, true, 5, Align::Centre, rgb(0xe4e6ea));
    swoosh(cr, 90, 409, 192, 12, 3.2, kAccent, 1.0);
    captionOnDark(cr, "DRAWN-WAVEFORM STEREO PANNER", cx, 232, 12, Align::Centre, 2.4);

    // A picture of what it does: a drawn curve sweeping between the channels.
    double const sx = 70, sy = 262, sw = 359, sh = 190;
    recess(cr, sx, sy, sw, sh, 6, kRecess);
    cairo_rectangle(cr, sx + 6, sy + 6, sw - 12, sh - 12);
    setColour(cr, kScreen);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    for (int k = 1; k < 8; ++k) {
        double const x = std::floor(sx + 6 + (sw - 12) * k / 8.0) + 0.5;
        setColour(cr, kGrid);
        cairo_move_to(cr, x, sy + 6);
        cairo_line_to(cr, x, sy + sh - 6);
        cairo_stroke(cr);
    }
    for (int k = 1; k < 4; ++k) {
        double const y = std::floor(sy + 6 + (sh - 12) * k / 4.0) + 0.5;
        setColour(cr, k == 2 ? kGridStrong : kGrid);
        cairo_move_to(cr, sx + 6, y);
        cairo_line_to(cr, sx + sw - 6, y);
        cairo_stroke(cr);
    }
    struct Point
    {
        double t, v;
    };
    // t runs left to right across the screen, and v = 1 is the top.
    Point const points[] = {{0.0, 0.5}, {0.12, 0.86}, {0.3, 0.62}, {0.47, 0.14}, {0.62, 0.32}, {0.8, 0.9}, {1.0, 0.5}};
    auto at = [&](Point p) {
        // Maps a point into the screen with a 12-pixel margin, turning v upside down for y.
        return std::pair<double, double>{sx + 12 + p.t * (sw - 24), sy + 12 + (1 - p.v) * (sh - 24)};
    };
    int const n = sizeof points / sizeof points[0];
    // A wide faint pass, then a thin solid pass over the same path.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_set_line_width(cr, pass == 0 ? 7 : 2.2);
        setColour(cr, kAccent, pass == 0 ? 0.18 : 1.0);
        for (int i = 0; i < n; ++i) {
            auto [x, y] = at(points[i]);
            if (i == 0) {
                cairo_move_to(cr, x, y);
                continue;
            }
            auto [px, py] = at(points[i - 1]);
            double const mx = (px + x) / 2;
            // Both control points lie at the horizontal midpoint, so each segment leaves and
            // reaches its points horizontally.
            cairo_curve_to(cr, mx, py, mx, y, x, y);
        }
        cairo_stroke(cr);
    }
    // Markers go only on the inner points, not on the two ends.
    for (int i = 1; i + 1 < n; ++i) {
        auto [x, y] = at(points[i]);
        cairo_arc(cr, x, y, 3.6, 0, 2 * kPi);
        setColour(cr, rgb(0xf4f1ea));
        cairo_fill_preserve(cr);
        setColour(cr, kAccent);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
    captionOnDark(cr, "L", sx - 9, sy + 18, 9, Align::Centre);
    captionOnDark(cr, "R", sx - 9, sy + sh - 10, 9, Align::Centre);
    captionOnDark(cr, "ONE PERIOD", sx + sw / 2, sy + sh + 18, 7.5, Align::Centre, 2.0);

    captionOnDark(cr, "VERSION 1.0.2", cx, 508, 10, Align::Centre, 2.0);

    // The update link is written here at run time, in dark ink.
    plate(cr, 20, 526, kPanelWidth - 40, 34);
    cairo_arc(cr, kLinkX - 4.5, kLinkY + 7.5, 2, 0, 2 * kPi);
    setColour(cr, kAccent);
    cairo_fill(cr);

    captionOnDark(cr, "STEREO EFFECT FOR VST HOSTS ON LINUX", cx, 598, 8, Align::Centre, 1.6);
    drawText(cr, "CLICK ANYWHERE TO CONTINUE", cx, 630, 8, true, 2.0, Align::Centre, kAccent, 0.9);
    return canvas.all();
}

// One knob frame: scale ring, value arc in the accent colour, cap and pointer.
Rgb drawKnobStrip(Rgb const& base)
{
    // Frames are stacked vertically, one 33-pixel square each.
    Canvas canvas(kKnobSize, kKnobSize * kKnobFrames);
    cairo_t* cr = canvas.cr;
    double const start = 0.75 * kPi, sweep = 1.5 * kPi;
    for (int f = 0; f < kKnobFrames; ++f) {
        double const y0 = f * kKnobSize;
        // Each frame starts from the background cut from under the knob, so its corners match the
        // panel.
        canvas.put(base, 0, static_cast<int>(y0));
        double const cx = 16.5, cy = y0 + 15.0;
        // The angle runs from 135 to 405 degrees, a 270-degree sweep. Frame 50 lands at 270
        // degrees, pointing straight up.
        double const angle = start + sweep * f / (kKnobFrames - 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 2.4);
        setColour(cr, kPlateShade);
        cairo_arc(cr, cx, cy, 13.2, start, start + sweep);
        cairo_stroke(cr);
        // Frame 0 would give a zero-length accent arc, so it has none.
        if (f > 0) {
            setColour(cr, kAccent);
            cairo_arc(cr, cx, cy, 13.2, start, angle);
            cairo_stroke(cr);
        }
        cairo_arc(cr, cx, cy + 1.0, 10.2, 0, 2 * kPi);
        setColour(cr, rgb(0x000000), 0.25);
        cairo_fill(cr);
        cairo_pattern_t* body = cairo_pattern_create_linear(cx, cy - 10, cx, cy + 10);
        cairo_pattern_add_color_stop_rgb(body, 0, 0.36, 0.38, 0.42);
        cairo_pattern_add_color_stop_rgb(body, 1, 0.12, 0.13, 0.15);
        cairo_arc(cr, cx, cy, 9.6, 0, 2 * kPi);
        cairo_set_source(cr, body);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(body);
        setColour(cr, kRim);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_pattern_t* cap = cairo_pattern_create_radial(cx - 2, cy - 3, 0.5, cx, cy, 7.5);
        cairo_pattern_add_color_stop_rgb(cap, 0, 0.40, 0.42, 0.46);
        cairo_pattern_add_color_stop_rgb(cap, 1, 0.20, 0.21, 0.24);
        cairo_arc(cr, cx, cy, 7.2, 0, 2 * kPi);
        cairo_set_source(cr, cap);
        cairo_fill(cr);
        cairo_pattern_destroy(cap);
        cairo_set_line_width(cr, 2.0);
        setColour(cr, rgb(0xf2f2f0));
        cairo_move_to(cr, cx + 3.0 * std::cos(angle), cy + 3.0 * std::sin(angle));
        cairo_line_to(cr, cx + 8.6 * std::cos(angle), cy + 8.6 * std::sin(angle));
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    return canvas.all();
}

// --- Command icons, drawn around (0, 0) in a 10 x 10 field ------------------

void arrowHead(cairo_t* cr, double x, double y, double dx, double dy, double size)
{
    // (-dy, dx) is perpendicular to the direction. The tip lies size along the direction, and the
    // base corners 0.9 size to either side.
    double const nx = -dy, ny = dx;
    cairo_move_to(cr, x + dx * size, y + dy * size);
    cairo_line_to(cr, x - nx * size * 0.9, y - ny * size * 0.9);
    cairo_line_to(cr, x + nx * size * 0.9, y + ny * size * 0.9);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void arrow(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    // The shaft stops 2.5 short of the end. The head starts there, and its tip reaches 0.3 beyond
    // the end point.
    double const len = std::hypot(x1 - x0, y1 - y0);
    double const dx = (x1 - x0) / len, dy = (y1 - y0) / len;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1 - dx * 2.5, y1 - dy * 2.5);
    cairo_stroke(cr);
    arrowHead(cr, x1 - dx * 2.5, y1 - dy * 2.5, dx, dy, 2.8);
}

// A vertical bar at the centre and a mirrored pair of horizontal arrows,
// each from `from` to `to` away from the bar.
void centreBarAndArrows(cairo_t* cr, double from, double to)
{
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 0, -4.5);
    cairo_line_to(cr, 0, 4.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.6);
    arrow(cr, -from, 0, -to, 0);
    arrow(cr, from, 0, to, 0);
}

void icon(cairo_t* cr, int id)
{
    // Icons draw in whatever source colour the caller set. Cap and join are reset at the end for
    // later drawing.
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (id) {
    case 0: // zoom
        cairo_arc(cr, -1.2, -1.2, 3.4, 0, 2 * kPi);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.2);
        cairo_move_to(cr, 1.4, 1.4);
        cairo_line_to(cr, 4.4, 4.4);
        cairo_stroke(cr);
        break;
    case 1: // mirror left and right about the centre
        cairo_set_line_width(cr, 1);
        // Four short dashes at y = -5, -2.5, 0 and 2.5 form the mirror axis.
        for (double y = -5; y < 5; y += 2.5) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, 0, y + 1.2);
        }
        cairo_stroke(cr);
        cairo_move_to(cr, -1.8, -3.8);
        cairo_line_to(cr, -5.2, 3.4);
        cairo_line_to(cr, -1.8, 3.4);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, 2.2, -3.4);
        cairo_line_to(cr, 5.0, 3.0);
        cairo_line_to(cr, 2.2, 3.0);
        cairo_close_path(cr);
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
        break;
    case 2: // narrower: arrows in towards the centre
        centreBarAndArrows(cr, 5.2, 1.2);
        break;
    case 3: // wider: arrows out from the centre
        centreBarAndArrows(cr, 1.2, 5.4);
        break;
    // Cases 4 to 7 point right, left, up and down; y grows downward.
    case 4:
        arrow(cr, -4.5, 0, 5, 0);
        break;
    case 5:
        arrow(cr, 4.5, 0, -5, 0);
        break;
    case 6:
        arrow(cr, 0, 4.5, 0, -5);
        break;
    case 7:
        arrow(cr, 0, -4.5, 0, 5);
        break;
    case 8: // flat
        cairo_move_to(cr, -5, 0);
        cairo_line_to(cr, 5, 0);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, -5, -2.5);
        cairo_line_to(cr, -5, 2.5);
        cairo_move_to(cr, 5, -2.5);
        cairo_line_to(cr, 5, 2.5);
        cairo_stroke(cr);
        break;
    case 9: // sine
        for (int i = 0; i <= 24; ++i) {
            double const t = i / 24.0;
            double const x = -5.2 + 10.4 * t, y = -3.6 * std::sin(2 * kPi * t);
            i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
        break;
    case 10: // triangle
        cairo_move_to(cr, -5.2, 0);
        cairo_line_to(cr, -2.6, -3.8);
        cairo_line_to(cr, 2.6, 3.8);
        cairo_line_to(cr, 5.2, 0);
        cairo_stroke(cr);
        break;
    case 11: // random: a die
        cairo_set_line_width(cr, 1.2);
        roundedRect(cr, -4.6, -4.6, 9.2, 9.2, 2);
        cairo_stroke(cr);
        // Three pips along the diagonal.
        for (double d : {-2.2, 0.0, 2.2}) {
            cairo_arc(cr, d, d, 1.05, 0, 2 * kPi);
            cairo_fill(cr);
        }
        break;
    case 12: // snapshot: two sheets
        cairo_set_line_width(cr, 1.2);
        roundedRect(cr, -4.8, -4.8, 6.6, 7.2, 1);
        cairo_stroke(cr);
        roundedRect(cr, -1.6, -2.0, 6.6, 7.2, 1);
        cairo_fill(cr);
        break;
    case 13: // recall: a clipboard
        cairo_set_line_width(cr, 1.2);
        roundedRect(cr, -4.2, -3.6, 8.4, 9.2, 1.2);
        cairo_stroke(cr);
        cairo_rectangle(cr, -2.2, -5.4, 4.4, 2.6);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, -2.2, 0.5);
        cairo_line_to(cr, 2.2, 0.5);
        cairo_move_to(cr, -2.2, 2.8);
        cairo_line_to(cr, 1.0, 2.8);
        cairo_stroke(cr);
        break;
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

// States side by side: normal, pointer over, pressed.
void buttonKey(cairo_t* cr, double x, double y, int state, int id)
{
    // State 0 is normal, 1 pointer over and 2 pressed. Pressed gets a darker gradient, a shadow
    // instead of the highlight, and an icon one pixel lower.
    bool const pressed = state == 2;
    roundedRect(cr, x + 0.5, y + 0.5, 17, 17, 3.5);
    setColour(cr, kRim);
    cairo_fill(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + 1, 0, y + 17);
    Colour const top = pressed ? rgb(0x1c1f23) : (state == 1 ? rgb(0x545a63) : rgb(0x40454d));
    Colour const bottom = pressed ? rgb(0x2a2e34) : (state == 1 ? rgb(0x373c43) : rgb(0x2a2e34));
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    roundedRect(cr, x + 1.5, y + 1.5, 15, 15, 2.5);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 1);
    if (!pressed) {
        setColour(cr, rgb(0xffffff), state == 1 ? 0.22 : 0.14);
        cairo_move_to(cr, x + 3.5, y + 2);
        cairo_line_to(cr, x + 14.5, y + 2);
        cairo_stroke(cr);
    } else {
        setColour(cr, rgb(0x000000), 0.5);
        cairo_move_to(cr, x + 3, y + 2);
        cairo_line_to(cr, x + 15, y + 2);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    // The icon's origin is moved to the centre of the 18-pixel key.
    cairo_translate(cr, x + 9, y + 9 + (pressed ? 1 : 0));
    setColour(cr, state == 0 ? rgb(0xc9ced5) : (pressed ? kAccent : kAccentLight));
    icon(cr, id);
    cairo_restore(cr);
}

Rgb drawButtonStrip(Rgb const& background)
{
    Canvas canvas(kButtonStripW, kButtonStripH);
    cairo_t* cr = canvas.cr;
    // Between the strips the image is unused; fill it with the well's floor.
    setColour(cr, kRecess);
    cairo_paint(cr);
    for (int id = 0; id < 14; ++id) {
        ButtonPlace const& b = kButtons[id];
        // Each key is drawn onto the background cut from under its own place, so its rounded
        // corners blend into the well around it.
        Rgb const under = crop(background, b.x, b.y, kButtonSize, kButtonSize);
        for (int state = 0; state < 3; ++state) {
            // The three states sit at x = 0, 18 and 36 in the button's strip row.
            canvas.put(under, state * kButtonSize, b.stripRow);
            buttonKey(cr, state * kButtonSize, b.stripRow, state, id);
        }
    }
    return canvas.all();
}

// Drop-down field on the ivory plate: the text is written from its left edge,
// so the field has no left border, only a rule under it and the arrow.
Rgb drawMenu(int width)
{
    // Two 14-pixel frames, one above the other: normal, then highlighted with a lighter fill and
    // accent colours.
    int const frameH = 14;
    Canvas canvas(width, 2 * frameH);
    cairo_t* cr = canvas.cr;
    setColour(cr, kPlate);
    cairo_paint(cr);
    for (int state = 0; state < 2; ++state) {
        double const y = state * frameH;
        if (state == 1) {
            cairo_rectangle(cr, 0, y, width, frameH);
            setColour(cr, kPlateLight);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, 1);
        setColour(cr, state == 1 ? kAccent : kPlateShade);
        cairo_move_to(cr, 0, y + frameH - 0.5);
        cairo_line_to(cr, width, y + frameH - 0.5);
        cairo_stroke(cr);
        double const ax = width - 6.5, ay = y + 6.0;
        setColour(cr, state == 1 ? kAccent : rgb(0x4b4942));
        cairo_move_to(cr, ax - 3.5, ay - 2);
        cairo_line_to(cr, ax + 3.5, ay - 2);
        cairo_line_to(cr, ax, ay + 2.5);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    return canvas.all();
}

Rgb drawLogoHover(Rgb const& base)
{
    Canvas canvas(kLogoW, kLogoH);
    canvas.put(base, 0, 0);
    logo(canvas.cr, 0, 0, true);
    return canvas.all();
}

struct SkinImage
{
    std::string name;
    Rgb image;
    int colours;
    int charsPerPixel;
};

// writeEditorPreview picks images by index in this order: 0 background, 2 knob, 4 buttons, 5 and 6
// menus. The numbers are each image's palette size and characters per pixel; the menus' 18 colours
// fit one character.
std::vector<SkinImage> drawAll()
{
    Background bg = drawBackground();
    std::vector<SkinImage> out;
    out.push_back({"bmp_background", bg.image, 253, 2});
    out.push_back({"bmp_splash", drawSplash(), 256, 2});
    out.push_back({"bmp_knob_on", drawKnobStrip(crop(bg.image, kKnobX, kKnobY, kKnobSize, kKnobSize)), 153, 2});
    out.push_back({"bmp_logo_mouse_over", drawLogoHover(bg.logoBase), 120, 2});
    out.push_back({"bmp_wave_buttons", drawButtonStrip(bg.image), 98, 2});
    out.push_back({"bmp_menu", drawMenu(86), 18, 1});
    out.push_back({"bmp_menu_quality", drawMenu(140), 18, 1});
    return out;
}

bool writeFile(std::string const& path, std::string const& text)
{
    // The stream's state after writing is false when the file could not be opened or written.
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

bool readFile(std::string const& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream s;
    s << file.rdbuf();
    text = s.str();
    return true;
}

void writePng(std::string const& path, Rgb const& image)
{
    // Both sides hold one 32-bit word per pixel, so each row copies width * 4 bytes, then moves on
    // by the surface's stride, which may be wider.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    int const stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, &image.pixels[static_cast<size_t>(y) * image.width],
                    static_cast<size_t>(image.width) * 4);
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// The panel as the editor shows it: the background with every skinned control
// in its first frame and sample texts, for the documentation.
void writeEditorPreview(std::string const& path, std::vector<Indexed> const& images)
{
    Canvas canvas(kPanelWidth, kPanelHeight);
    cairo_t* cr = canvas.cr;
    Rgb const background = artwork::expand(images[0]);
    canvas.put(background, 0, 0);
    Rgb const buttons = artwork::expand(images[4]);
    for (int id = 0; id < 14; ++id) {
        // The preview shows button 9 with the pointer over it, button 2 pressed, and the others
        // normal.
        int const state = id == 9 ? 1 : (id == 2 ? 2 : 0);
        canvas.put(crop(buttons, state * kButtonSize, kButtons[id].stripRow, kButtonSize, kButtonSize), kButtons[id].x,
                   kButtons[id].y);
    }
    // The knob is shown at frame 37 of 101.
    canvas.put(crop(artwork::expand(images[2]), 0, 37 * kKnobSize, kKnobSize, kKnobSize), kKnobX, kKnobY);
    Rgb const menu = artwork::expand(images[5]);
    Rgb const quality = artwork::expand(images[6]);
    canvas.put(crop(menu, 0, 0, 86, 14), 340, 220);
    canvas.put(crop(menu, 0, 14, 86, 14), 340, 286);
    canvas.put(crop(menu, 0, 0, 86, 14), 340, 307);
    canvas.put(crop(quality, 0, 0, 140, 14), 316, 434);
    auto text = [&](char const* t, double x, double y, Colour c, Align a) {
        drawText(cr, t, x, y, 11, false, 0, a, c);
    };
    Colour const ink = rgb(0x141414);
    text("Edit Wave 1", 340, 230, ink, Align::Left);
    text("Use Wave 1", 340, 296, ink, Align::Left);
    text("Fixed", 340, 317, ink, Align::Left);
    text("Cubic Interpolation", 316, 444, ink, Align::Left);
    text("Speed", 381.5, 368, ink, Align::Centre);
    text("0.81Hz", 381.5, 380, rgb(0x3c0000), Align::Centre);
    text("Select a classic analogue", 320, 489, ink, Align::Left);
    text("waveform: Sine", 320, 502, ink, Align::Left);
    cairo_rectangle(cr, kWaveX, kWaveY, kWaveW, kWaveH);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.5);
    setColour(cr, kAccent);
    for (int y = 0; y <= kWaveH; ++y) {
        double const x = kWaveX + kWaveW * (0.5 + 0.4 * std::sin(2 * kPi * y / kWaveH));
        y == 0 ? cairo_move_to(cr, x, kWaveY + y) : cairo_line_to(cr, x, kWaveY + y);
    }
    cairo_stroke(cr);
    cairo_surface_write_to_png(canvas.surface, path.c_str());
}

int usage()
{
    std::cerr << "usage: swivelo-make-skins (--out DIR | --check DIR) [--png DIR]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outDir, checkDir, pngDir;
    // Options are read as name and value pairs. An unknown name fails at once.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string const option = argv[i];
        if (option == "--out")
            outDir = argv[i + 1];
        else if (option == "--check")
            checkDir = argv[i + 1];
        else if (option == "--png")
            pngDir = argv[i + 1];
        else
            return usage();
    }
    // An even argc means some option has no value. Exactly one of --out and --check must be given:
    // both or neither fail.
    if (argc % 2 == 0 || outDir.empty() == checkDir.empty())
        return usage();

    int failures = 0;
    std::vector<Indexed> quantised;
    for (SkinImage const& skin : drawAll()) {
        Indexed const indexed = artwork::quantise(skin.image, skin.colours);
        std::string const xpm = artwork::toXpm(indexed, skin.name + "_xpm", skin.charsPerPixel);
        std::string const file = skin.name + ".xpm";
        // An image whose palette does not reach the requested size is neither written nor compared
        // and counts as a failure, though its preview is still written.
        if (static_cast<int>(indexed.palette.size()) != skin.colours) {
            std::cerr << file << " would have " << indexed.palette.size() << " colours, not " << skin.colours
                      << ": the drawing has too few distinct colours\n";
            ++failures;
        } else if (!outDir.empty()) {
            if (!writeFile(outDir + "/" + file, xpm)) {
                std::cerr << "cannot write " << outDir << "/" << file << "\n";
                ++failures;
            }
        } else {
            // In check mode the committed file must match the freshly generated text byte for
            // byte.
            std::string committed;
            if (!readFile(checkDir + "/" + file, committed)) {
                std::cerr << "cannot read " << checkDir << "/" << file << "\n";
                ++failures;
            } else if (committed != xpm) {
                std::cerr << file << " differs from what the generator draws\n";
                ++failures;
            } else {
                std::cout << file << " reproduced (" << xpm.size() << " bytes, " << indexed.palette.size()
                          << " colours)\n";
            }
        }
        // PNG previews are written in either mode, for every image.
        if (!pngDir.empty())
            writePng(pngDir + "/" + skin.name + ".png", artwork::expand(indexed));
        quantised.push_back(indexed);
    }
    if (!pngDir.empty())
        writeEditorPreview(pngDir + "/editor_preview.png", quantised);
    // Hands cairo's font caches back, so a leak checker sees only what we
    // kept ourselves.
    cairo_debug_reset_static_data();
    FcFini();
    // The exit status is 0 only when every image passed and 1 otherwise; usage errors return 2.
    return failures == 0 ? 0 : 1;
}
