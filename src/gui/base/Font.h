#pragma once

#include <wx/font.h>

namespace hx {

// The editor's one typeface. The layout gives text sizes as pixel sizes at
// 72 dpi, where a size-n text needs a line of n + 1 pixels; this toolkit
// renders points at 96 dpi, so Font(n) picks the point size whose line is
// n + 1 pixels high. "Arial" is asked for by name (on Linux fontconfig serves
// its metric twin, Liberation Sans).
class Font : public wxFont
{
public:
    // Toolkit thread.
    explicit Font(int size);
    ~Font() override;

    // The largest point size, in quarter points, whose line height is at most
    // `linePixels`. Measured once per height, then remembered. Toolkit thread.
    static double pointSizeForLineHeight(int linePixels);
};

} // namespace hx
