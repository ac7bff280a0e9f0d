#pragma once

#include <wx/font.h>

namespace hx {

// The editor's one typeface, one size step larger than asked.
class Font : public wxFont
{
public:
    // Toolkit thread.
    explicit Font(int size);
    ~Font() override;
};

} // namespace hx
