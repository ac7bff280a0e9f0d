#include "gui/base/ImagePanel.h"

#include "shared/HxAssert.h"

#include <wx/dcbuffer.h>

namespace hx {

namespace {

// The parent is checked before the panel is made under it.
wxWindow* requireParent(wxWindow* parent)
{
    hxassert(parent != 0);
    return parent;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(ImagePanel, wxPanel)
    EVT_PAINT(ImagePanel::eventOnPaint)
wxEND_EVENT_TABLE()
    // clang-format on

    ImagePanel::ImagePanel(Globals* globals, wxWindow* parent, wxBitmap* background)
    : GlobalsProvider(globals)
    , wxPanel(requireParent(parent), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
    , m_background(background)
{
    hxassert(background != 0);
    // The panel paints every pixel itself; nothing is erased first.
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    SetSize(m_background->GetWidth(), m_background->GetHeight());
}

ImagePanel::~ImagePanel() {}

void ImagePanel::eventOnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.DrawBitmap(*m_background, 0, 0, false);
}

} // namespace hx
