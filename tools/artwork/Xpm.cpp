/*
 * Reduces an RGB image to a bounded palette by median cut, and turns indexed images into XPM text
 * or back into RGB. quantise builds a sorted histogram of distinct colours and splits it box by
 * box, each time taking the box with the highest priority and cutting it at the pixel-weighted
 * median of its widest channel. Each box becomes its mean colour, and each distinct colour maps to
 * its nearest mean. Means no colour chose are dropped, and fillUp then tops the palette up with
 * exact image colours. All boxes share one entry list, and each box owns a contiguous range of it
 * that only that box reorders. Every sort and search breaks ties by colour value or index, so
 * equal pixels give equal output.
 */
#include "Xpm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

namespace artwork {

namespace {

// One distinct image colour and the number of pixels that have it.
struct Entry
{
    uint32_t colour;
    uint32_t count;
};

// Axis 0 is red, 1 green and 2 blue, read with a shift of 16, 8 or 0.
int channel(uint32_t colour, int axis)
{
    return static_cast<int>((colour >> (16 - 8 * axis)) & 0xff);
}

// A box of the colour cube: a contiguous range of the entry list.
struct Box
{
    size_t begin;
    size_t end;
    uint64_t pixels = 0;
    int longestAxis = 0;
    int range = 0;
};

// Recomputes the pixel total and the widest channel over the box's range. range starts at -1, so
// the first axis always counts, and on a tie the lower axis wins: spans of 40, 40 and 10 pick red.
void measure(Box& box, std::vector<Entry> const& entries)
{
    int lo[3] = {255, 255, 255};
    int hi[3] = {0, 0, 0};
    box.pixels = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        box.pixels += entries[i].count;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], channel(entries[i].colour, a));
            hi[a] = std::max(hi[a], channel(entries[i].colour, a));
        }
    }
    box.range = -1;
    for (int a = 0; a < 3; ++a) {
        if (hi[a] - lo[a] > box.range) {
            box.range = hi[a] - lo[a];
            box.longestAxis = a;
        }
    }
}

// Splitting the box that is both wide and populous keeps smooth gradients
// smooth while rare edge colours still get a share of the palette.
double priority(Box const& box)
{
    // -1 marks a box that cannot be split: it holds one colour or has no spread. Otherwise, e.g. a
    // range of 100 over 400 pixels gives 100 * 20 = 2000.
    if (box.end - box.begin < 2 || box.range == 0)
        return -1.0;
    return box.range * std::sqrt(static_cast<double>(box.pixels));
}

// Squared RGB distance. Its largest value is 3 * 255 * 255 = 195075, which fits in a long.
long distance(uint32_t a, uint32_t b)
{
    long d = 0;
    for (int axis = 0; axis < 3; ++axis) {
        long const diff = channel(a, axis) - channel(b, axis);
        d += diff * diff;
    }
    return d;
}

// Median cut often ends with fewer colours than asked: two boxes may round
// to one mean, and a mean may be nobody's nearest. The palette's size is
// fixed, so the missing entries are filled with image colours taken exactly,
// the cheapest first (pixels times squared error): the few pixels that move
// move towards their drawn colour, by the least there is, and the picture
// stays as the median cut made it. A colour that is the last one left on its
// palette entry stays there, so every entry keeps a pixel. Returns the image
// colours that got an entry of their own, with that entry's index.
std::unordered_map<uint32_t, uint16_t> fillUp(std::map<uint32_t, uint32_t> const& histogram,
                                              std::unordered_map<uint32_t, uint16_t> const& nearest,
                                              std::vector<uint32_t>& palette, int colours)
{
    // A colour that differs from its palette entry, with cost equal to its pixel count times its
    // squared error.
    struct Candidate
    {
        uint64_t cost;
        uint32_t count;
        uint32_t colour;
        uint16_t entry;
    };
    std::vector<Candidate> candidates;
    // Number of distinct colours mapped to each entry, used to keep at least one colour on every
    // entry.
    std::vector<size_t> coloursOnEntry(palette.size(), 0);
    for (auto const& [colour, count] : histogram) {
        uint16_t const entry = nearest.at(colour);
        ++coloursOnEntry[entry];
        long const d = distance(colour, palette[entry]);
        // A colour equal to its entry is already exact; giving it its own entry would duplicate a
        // palette colour.
        if (d > 0)
            candidates.push_back({static_cast<uint64_t>(count) * static_cast<uint64_t>(d), count, colour, entry});
    }
    // Cost, then count, then colour (each colour is unique) form a total order, so the result does
    // not depend on how std::sort treats ties.
    std::sort(candidates.begin(), candidates.end(), [](Candidate const& a, Candidate const& b) {
        if (a.cost != b.cost)
            return a.cost < b.cost;
        return a.count != b.count ? a.count < b.count : a.colour < b.colour;
    });
    std::unordered_map<uint32_t, uint16_t> exact;
    for (Candidate const& c : candidates) {
        // Stops once the palette holds colours entries. If the candidates run out first, the
        // palette stays smaller than asked.
        if (static_cast<int>(palette.size()) >= colours)
            break;
        // Moving an entry's last colour away would leave that entry with no pixel.
        if (coloursOnEntry[c.entry] < 2)
            continue;
        --coloursOnEntry[c.entry];
        // The new colour's index is the palette's size before it is appended.
        exact[c.colour] = static_cast<uint16_t>(palette.size());
        palette.push_back(c.colour);
    }
    return exact;
}

// Printable ASCII from space to tilde without the quote and the backslash, which would need
// escaping inside a C string: 95 - 2 = 93 characters.
std::string const kPixelChars = [] {
    std::string chars;
    for (char c = ' '; c <= '~'; ++c)
        if (c != '"' && c != '\\')
            chars += c;
    return chars;
}();

} // namespace

Indexed quantise(Rgb const& image, int colours)
{
    std::map<uint32_t, uint32_t> histogram;
    // The top byte is masked off, so only the RGB part of a pixel counts.
    for (uint32_t p : image.pixels)
        ++histogram[p & 0xffffff];
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (auto const& [colour, count] : histogram)
        entries.push_back({colour, count});

    // A single box starts out holding every entry. The loop splits boxes until colours of them
    // exist or none can be split.
    std::vector<Box> boxes{{0, entries.size()}};
    measure(boxes[0], entries);
    while (static_cast<int>(boxes.size()) < colours) {
        size_t best = 0;
        double bestPriority = -1.0;
        for (size_t b = 0; b < boxes.size(); ++b) {
            double const p = priority(boxes[b]);
            // The strict > keeps the earliest box when priorities are equal.
            if (p > bestPriority) {
                bestPriority = p;
                best = b;
            }
        }
        if (bestPriority < 0.0)
            break;
        Box& box = boxes[best];
        int const axis = box.longestAxis;
        // Only this box's range is sorted, by the chosen channel and then by colour value, so the
        // order is complete.
        std::sort(entries.begin() + box.begin, entries.begin() + box.end, [axis](Entry const& a, Entry const& b) {
            int const ca = channel(a.colour, axis);
            int const cb = channel(b.colour, axis);
            return ca != cb ? ca < cb : a.colour < b.colour;
        });
        // cut moves on while the pixels before it plus the next entry stay within half. E.g.
        // counts 3, 1, 4 (half 4): 3 fits, 3 + 1 = 4 fits, 8 does not, so each side gets 4 pixels.
        // The bound cut < end - 1 keeps at least one entry in the upper box.
        uint64_t half = box.pixels / 2;
        uint64_t seen = 0;
        size_t cut = box.begin;
        while (cut < box.end - 1 && seen + entries[cut].count <= half)
            seen += entries[cut++].count;
        // When the first entry alone exceeds half, it is put in the lower box by itself, so both
        // boxes are non-empty.
        if (cut == box.begin)
            cut = box.begin + 1;
        // The box reference points into boxes, so the upper box is pushed last: push_back may
        // reallocate the vector.
        Box upper{cut, box.end};
        box.end = cut;
        measure(box, entries);
        measure(upper, entries);
        boxes.push_back(upper);
    }

    std::vector<uint32_t> means;
    for (Box const& box : boxes) {
        uint64_t sum[3] = {0, 0, 0};
        for (size_t i = box.begin; i < box.end; ++i)
            for (int a = 0; a < 3; ++a)
                sum[a] += static_cast<uint64_t>(channel(entries[i].colour, a)) * entries[i].count;
        uint32_t colour = 0;
        // Rounded pixel-weighted mean of each channel: adding half the divisor rounds to nearest,
        // e.g. a sum of 7 over 2 pixels gives (7 + 1) / 2 = 4.
        for (int a = 0; a < 3; ++a)
            colour = (colour << 8) | static_cast<uint32_t>((sum[a] + box.pixels / 2) / box.pixels);
        means.push_back(colour);
    }
    // Equal means merge into one entry here, which is one way the cut ends with fewer colours than
    // asked.
    std::sort(means.begin(), means.end());
    means.erase(std::unique(means.begin(), means.end()), means.end());

    // Nearest palette colour per distinct image colour.
    std::unordered_map<uint32_t, uint16_t> nearest;
    std::vector<bool> used(means.size(), false);
    for (auto const& [colour, count] : histogram) {
        (void)count;
        long bestDistance = -1;
        uint16_t bestIndex = 0;
        for (size_t m = 0; m < means.size(); ++m) {
            long const d = distance(colour, means[m]);
            // The strict < keeps the lowest index on equal distance. The means are sorted, so the
            // choice is fixed.
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                bestIndex = static_cast<uint16_t>(m);
            }
        }
        nearest[colour] = bestIndex;
        used[bestIndex] = true;
    }

    Indexed out;
    out.width = image.width;
    out.height = image.height;
    // remap gives the used means consecutive indices in their sorted order, and nearest is
    // rewritten to those indices.
    std::vector<uint16_t> remap(means.size(), 0);
    for (size_t m = 0; m < means.size(); ++m) {
        if (used[m]) {
            remap[m] = static_cast<uint16_t>(out.palette.size());
            out.palette.push_back(means[m]);
        }
    }
    for (auto& entry : nearest)
        entry.second = remap[entry.second];

    // fillUp appends to out.palette and returns the colours that now have an entry of their own.
    std::unordered_map<uint32_t, uint16_t> const exact = fillUp(histogram, nearest, out.palette, colours);

    out.indices.reserve(image.pixels.size());
    for (uint32_t p : image.pixels) {
        // An exact entry wins over the nearest mean.
        auto const own = exact.find(p & 0xffffff);
        out.indices.push_back(own != exact.end() ? own->second : nearest.at(p & 0xffffff));
    }
    return out;
}

std::string toXpm(Indexed const& image, std::string const& name, int charsPerPixel)
{
    size_t const base = kPixelChars.size();
    // With more than 93 entries, two characters per pixel are used whatever the caller asked for.
    // A two-character code is index / 93 then index % 93; e.g. 100 gives characters 1 and 7.
    if (charsPerPixel == 1 && image.palette.size() > base)
        charsPerPixel = 2;
    auto code = [&](size_t index) {
        if (charsPerPixel == 1)
            return std::string(1, kPixelChars[index]);
        return std::string{kPixelChars[index / base], kPixelChars[index % base]};
    };
    // name is used unchanged as the C identifier.
    std::string out = "/* XPM */\nstatic const char* const " + name + "[] = {\n";
    out += "\"" + std::to_string(image.width) + " " + std::to_string(image.height) + " " +
           std::to_string(image.palette.size()) + " " + std::to_string(charsPerPixel) + "\",\n";
    char hex[8];
    for (size_t i = 0; i < image.palette.size(); ++i) {
        // %06X writes six upper-case digits. The 8-byte buffer holds them plus the terminating
        // NUL.
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(image.palette[i]));
        out += "\"" + code(i) + " c #" + hex + "\",\n";
    }
    // Each entry's code is built once, so the rows only concatenate strings.
    std::vector<std::string> codes;
    for (size_t i = 0; i < image.palette.size(); ++i)
        codes.push_back(code(i));
    for (int y = 0; y < image.height; ++y) {
        out += "\"";
        for (int x = 0; x < image.width; ++x)
            out += codes[image.indices[static_cast<size_t>(y) * image.width + x]];
        // The last row has no trailing comma before the closing brace.
        out += y + 1 < image.height ? "\",\n" : "\"\n";
    }
    out += "};\n";
    return out;
}

// Each index is looked up in palette as it stands.
Rgb expand(Indexed const& image)
{
    Rgb out;
    out.width = image.width;
    out.height = image.height;
    out.pixels.reserve(image.indices.size());
    for (uint16_t i : image.indices)
        out.pixels.push_back(image.palette[i]);
    return out;
}

} // namespace artwork
