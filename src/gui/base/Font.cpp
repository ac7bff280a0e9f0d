#include "gui/base/Font.h"

namespace hx {

Font::Font(int size)
    : wxFont(wxFontInfo().Family(wxFONTFAMILY_DEFAULT).FaceName("Arial"))
{
    SetPixelSize(wxSize(0, size + 1));
}

Font::~Font() {}

} // namespace hx
