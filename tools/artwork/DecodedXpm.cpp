/*
 * Decodes the strings of an XPM array into RGB triples, checking each part before it is used:
 * first the header's four numbers, then the colour table into a map from packed key to 0xRRGGBB,
 * then every row's length, and only then the pixels. A "None" entry is given a mask colour that is
 * chosen only after the whole table has been read, so its pixels decode to a value no real colour
 * holds. Every failure returns false through fail(), which leaves the message in error. image is
 * reset at the start, but its size and pixel buffer are already set when a row later turns out to
 * hold an unknown key.
 */
#include "DecodedXpm.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>

namespace artwork {

namespace {

constexpr int kMaxCharsPerPixel = 4; // a key then fits one 32-bit word

// Packs count characters into one word, the first character in the highest used byte. With at most
// four characters, two different keys of the same length never share a word.
uint32_t keyOf(char const* chars, int count)
{
    uint32_t key = 0;
    for (int i = 0; i < count; ++i)
        key = key << 8 | static_cast<uint8_t>(chars[i]);
    return key;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Accepts exactly "#" followed by six hex digits of either case, so "#abc" and "#12345G" both
// fail. colour ends as 0xRRGGBB, e.g. "#1A2b3C" gives 0x1A2B3C.
bool parseHexColour(std::string const& text, uint32_t& colour)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    colour = 0;
    for (size_t i = 1; i < 7; ++i) {
        int const digit = hexDigit(text[i]);
        if (digit < 0)
            return false;
        colour = colour << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

// Only the text's characters are folded to lower case before they are compared with the lower-case
// literal, so "None", "NONE" and "none" all match.
bool isNone(std::string const& text)
{
    return text.size() == 4 && std::equal(text.begin(), text.end(), "none", [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

// Returns false so that callers can end with a single return fail(...).
bool fail(std::string& error, std::string const& message)
{
    error = message;
    return false;
}

} // namespace

bool decodeXpm(std::vector<std::string> const& lines, DecodedXpm& image, std::string& error)
{
    // Reset first, so that no result of an earlier call carries over into this one.
    image = DecodedXpm{};
    if (lines.empty())
        return fail(error, "no header");
    int width = 0, height = 0, colours = 0, charsPerPixel = 0, consumed = 0;
    // %n stores how many characters sscanf consumed and is not counted in its return value, so 4
    // means all four numbers were read. Comparing that count with the line's length rejects
    // anything after them, such as a trailing hotspot pair.
    if (std::sscanf(lines[0].c_str(), "%d %d %d %d%n", &width, &height, &colours, &charsPerPixel, &consumed) != 4 ||
        consumed != static_cast<int>(lines[0].size()))
        return fail(error, "the header is not \"width height colours chars-per-pixel\": \"" + lines[0] + "\"");
    // The upper bound keeps every key inside the one 32-bit word that keyOf fills.
    if (width < 1 || height < 1 || colours < 1 || charsPerPixel < 1 || charsPerPixel > kMaxCharsPerPixel)
        return fail(error, "header out of range: \"" + lines[0] + "\"");
    // Exactly one header, colours table lines and height rows are required; e.g. the header "3 2 4
    // 1" needs 7 lines in all.
    if (lines.size() != 1 + static_cast<size_t>(colours) + static_cast<size_t>(height))
        return fail(error, "the header announces " + std::to_string(colours) + " colours and " +
                               std::to_string(height) + " rows, the data has " + std::to_string(lines.size() - 1) +
                               " lines after it");

    std::unordered_map<uint32_t, uint32_t> colourOfKey;
    std::set<uint32_t> held;
    // Colour of the entry before the current one; it stays 0 (black) while the first entry is
    // read.
    uint32_t previous = 0;
    bool noneSeen = false;
    uint32_t maskKey = 0;
    for (int i = 0; i < colours; ++i) {
        std::string const& line = lines[1 + i];
        std::string const where = "colour line " + std::to_string(i + 1) + " \"" + line + "\"";
        // A colour line is the key, then exactly " c ", then the value. The size test comes first,
        // so compare and substr stay within the line.
        if (line.size() < static_cast<size_t>(charsPerPixel) + 3 || line.compare(charsPerPixel, 3, " c ") != 0)
            return fail(error, where + " is not \"<key> c <colour>\"");
        uint32_t const key = keyOf(line.data(), charsPerPixel);
        std::string const value = line.substr(charsPerPixel + 3);
        uint32_t colour = 0;
        if (isNone(value)) {
            if (noneSeen)
                return fail(error, where + ": a second transparent colour");
            noneSeen = true;
            maskKey = key;
            // A None entry first takes the previous entry's colour. That colour is also put into
            // held, so the mask search below never picks it.
            colour = previous;
        } else if (!parseHexColour(value, colour)) {
            return fail(error, where + ": the colour is neither #RRGGBB nor None");
        }
        // emplace leaves an existing key untouched and reports it, so a duplicate key fails
        // instead of silently replacing the earlier colour.
        if (!colourOfKey.emplace(key, colour).second)
            return fail(error, where + ": the key is used twice");
        held.insert(colour);
        previous = colour;
    }
    // The mask is the smallest value not in held, found by counting up from 0: a table holding
    // 0x000000 and 0x000001 gives 0x000002. The None key's entry is then overwritten with it, so
    // transparent pixels decode to the mask colour.
    if (noneSeen) {
        uint32_t mask = 0;
        while (held.count(mask) != 0)
            ++mask;
        image.hasMask = true;
        image.maskColour = mask;
        colourOfKey[maskKey] = mask;
    }

    // Every row is checked before the pixels are allocated: the header's
    // size then stands for data that exists.
    size_t const rowLength = static_cast<size_t>(width) * static_cast<size_t>(charsPerPixel);
    // Each row must be width times charsPerPixel characters long; e.g. width 3 at 2 characters per
    // pixel needs 6.
    for (int y = 0; y < height; ++y) {
        size_t const length = lines[1 + colours + y].size();
        if (length != rowLength)
            return fail(error, "row " + std::to_string(y) + " holds " + std::to_string(length) + " characters, not " +
                                   std::to_string(rowLength));
    }
    image.width = width;
    image.height = height;
    // The size is multiplied in size_t, so width * height * 3 cannot overflow int.
    image.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    uint8_t* out = image.rgb.data();
    for (int y = 0; y < height; ++y) {
        std::string const& row = lines[1 + colours + y];
        for (int x = 0; x < width; ++x) {
            // Each pixel's key is the slice of charsPerPixel characters that starts at its column.
            auto const found =
                colourOfKey.find(keyOf(row.data() + static_cast<size_t>(x) * charsPerPixel, charsPerPixel));
            if (found == colourOfKey.end())
                return fail(error, "row " + std::to_string(y) + ", column " + std::to_string(x) + ": an unknown key");
            *out++ = static_cast<uint8_t>(found->second >> 16);
            *out++ = static_cast<uint8_t>(found->second >> 8);
            *out++ = static_cast<uint8_t>(found->second);
        }
    }
    return true;
}

} // namespace artwork
