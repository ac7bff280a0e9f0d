#pragma once

// Text buffers of the interface. Each size counts the terminator; we never
// write more than this into a host's buffer, even when the host's is larger.

#include <cstddef>

namespace hx {

constexpr std::size_t kVstParamStringBytes = 8; // parameter label and display
// Parameter names are handed over whole: cut to the nominal 8 bytes, sixty of
// ours would all read "Wave10.". Hosts give this call a larger buffer; 16
// bytes hold our longest name ("Wave10.20 Type") and still bound a runaway one.
constexpr std::size_t kVstParamNameBytes = 16;
constexpr std::size_t kVstProgramNameBytes = 24;  // program names
constexpr std::size_t kVstEffectNameBytes = 32;   // effect name
constexpr std::size_t kVstVendorStringBytes = 64; // vendor and product strings
constexpr std::size_t kVstLabelBytes = 64;        // pin labels
constexpr std::size_t kVstShortLabelBytes = 8;    // pin short labels

// Copies at most destBytes - 1 characters of source, then the terminator;
// writes nothing past dest[destBytes - 1] and nothing behind the terminator.
// A null source gives "". Nothing is written when dest is null or destBytes 0.
void vstCopyString(char* dest, char const* source, std::size_t destBytes);

} // namespace hx
