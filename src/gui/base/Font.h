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

    // Line sizes asked of the editor lie far inside this; values beyond are
    // bounded rather than measured.
    static constexpr int kMinLinePixels = 4;
    static constexpr int kMaxLinePixels = 200;

    // The largest point size, in quarter points and at most 0.75 linePixels,
    // whose line height is at most `linePixels`; 1 if none is. Worked out
    // once per height, then remembered. Toolkit thread.
    static double pointSizeForLineHeight(int linePixels);
};

} // namespace hx
