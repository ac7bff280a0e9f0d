/*
 * Pulls the string literals out of a C array initialiser in XPM source text. readXpmSource walks
 * the text once with a single position. It skips to the opening brace, joins adjacent literals
 * into one element until a comma or the closing brace, then requires "};" with nothing after it
 * but blanks and comments. skipBlanks runs before every token, so comments may sit between any two
 * tokens. On failure error is set, and strings holds the elements read so far.
 */
#include "XpmSource.h"

namespace artwork {

namespace {

// Skips white space and comments from `pos`; false at an unterminated comment.
bool skipBlanks(std::string const& source, size_t& pos)
{
    // A "//" comment with no newline after it runs to the end of the text.
    while (pos < source.size()) {
        char const c = source[pos];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++pos;
        } else if (source.compare(pos, 2, "/*") == 0) {
            size_t const end = source.find("*/", pos + 2);
            if (end == std::string::npos)
                return false;
            pos = end + 2;
        } else if (source.compare(pos, 2, "//") == 0) {
            size_t const end = source.find('\n', pos);
            pos = end == std::string::npos ? source.size() : end + 1;
        } else {
            return true;
        }
    }
    return true;
}

} // namespace

bool readXpmSource(std::string const& source, std::vector<std::string>& strings, std::string& error)
{
    strings.clear();
    // The declaration before the braces holds no literal.
    size_t pos = 0;
    // Everything before '{' is passed over a character at a time, e.g. "static const char* const
    // x[] =". A quote there fails, so no literal can be lost before the array.
    while (true) {
        if (!skipBlanks(source, pos)) {
            error = "unterminated comment";
            return false;
        }
        if (pos == source.size()) {
            error = "no array initialiser";
            return false;
        }
        if (source[pos] == '"') {
            error = "a string before the array";
            return false;
        }
        if (source[pos++] == '{')
            break;
    }
    std::string element;
    bool literalSeen = false;
    while (true) {
        if (!skipBlanks(source, pos)) {
            error = "unterminated comment";
            return false;
        }
        if (pos == source.size()) {
            error = "the array is not closed";
            return false;
        }
        char const c = source[pos++];
        if (c == '"') {
            // A literal ends at the first quote. A backslash or line break before it fails, so
            // escapes are never half-read.
            size_t const end = source.find_first_of("\"\\\n", pos);
            if (end == std::string::npos || source[end] != '"') {
                error =
                    "a string with an escape sequence or a line break (element " + std::to_string(strings.size()) + ")";
                return false;
            }
            element.append(source, pos, end - pos);
            pos = end + 1;
            literalSeen = true;
        } else if (c == ',' && literalSeen) {
            strings.push_back(element);
            element.clear();
            literalSeen = false;
        } else if (c == '}') {
            // A last literal without a comma is kept. After a trailing comma literalSeen is false,
            // so "{"a",}" gives one element.
            if (literalSeen)
                strings.push_back(element);
            break;
        } else {
            error = std::string("unexpected '") + c + "' in the array (element " + std::to_string(strings.size()) + ")";
            return false;
        }
    }
    // After the brace, only blanks may come before the ';'.
    if (!skipBlanks(source, pos) || pos == source.size() || source[pos] != ';') {
        error = "the array does not end with '};'";
        return false;
    }
    ++pos;
    if (!skipBlanks(source, pos) || pos != source.size()) {
        error = "text after the array";
        return false;
    }
    return true;
}

} // namespace artwork
