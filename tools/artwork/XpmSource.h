#pragma once

#include <string>
#include <vector>

namespace artwork {

// The strings of an XPM file's array, as a C compiler reads them: adjacent
// literals joined, one string per element. Only the form our XPM files have
// is read (no escape sequences, no other initialiser); anything else fails
// with `error` set, so the pixels prepared from a file are never those of a
// misread one.
bool readXpmSource(std::string const& source, std::vector<std::string>& strings, std::string& error);

} // namespace artwork
