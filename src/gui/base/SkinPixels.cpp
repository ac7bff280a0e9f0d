#include "gui/base/SkinPixels.h"

#include <wx/bitmap.h>
#include <wx/image.h>

namespace hx {

wxBitmap SkinPixels::toBitmap() const
{
    // The image borrows the read-only pixels (static data: never freed, and
    // this image is never written to) and lives only until the bitmap has
    // copied them.
    wxImage image(width, height, const_cast<unsigned char*>(rgb), true);
    if (hasMask)
        image.SetMaskColour(static_cast<unsigned char>(maskColour >> 16), static_cast<unsigned char>(maskColour >> 8),
                            static_cast<unsigned char>(maskColour));
    return wxBitmap(image);
}

} // namespace hx
