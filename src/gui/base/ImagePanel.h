#pragma once

#include "shared/GlobalsProvider.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

namespace hx {

// A panel exactly the size of its background image, which it paints whole.
class ImagePanel : public GlobalsProvider, public wxPanel
{
public:
    // Toolkit thread. `background` belongs to the bitmap cache.
    ImagePanel(Globals* globals, wxWindow* parent, wxBitmap* background);
    ~ImagePanel() override;

    // Toolkit thread.
    void eventOnPaint(wxPaintEvent& event);

    ImagePanel(ImagePanel const&) = delete;
    ImagePanel& operator=(ImagePanel const&) = delete;

private:
    wxBitmap* m_background;

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
