/*
 * A small window over part of the editor that paints the piece of background lying under it and
 * opens the about screen on a left release. It paints either that background piece or, while the
 * pointer is inside and a hover image exists, the hover image. Entering and leaving flip the hover
 * flag and repaint. Entering also puts a temporary help text in the info label, and leaving
 * reverts it.
 */
#include "gui/control/SplashClickArea.h"

#include "gui/base/Bitmaps.h"
#include "gui/control/Splash.h"
#include "shared/HxAssert.h"

#include <wx/dcbuffer.h>

namespace hx {

// clang-format off
wxBEGIN_EVENT_TABLE(SplashClickArea, wxWindow)
    EVT_LEFT_UP(SplashClickArea::eventOnLeftUp)
    EVT_ERASE_BACKGROUND(SplashClickArea::eventOnEraseBackground)
    EVT_PAINT(SplashClickArea::eventOnPaint)
    EVT_ENTER_WINDOW(SplashClickArea::eventOnEnterWindow)
    EVT_LEAVE_WINDOW(SplashClickArea::eventOnLeaveWindow)
wxEND_EVENT_TABLE()
    // clang-format on

    SplashClickArea::SplashClickArea(Globals* globals, AudioEditor*, wxWindow* parent, Splash* splash,
                                     char const* const* backgroundXpm, int x, int y, int width, int height,
                                     wxBitmap* backgroundMouseOver)
    : GlobalsProvider(globals)
    , wxWindow(parent, wxID_ANY, wxPoint(x, y), wxSize(width, height), 0, "panel")
    , m_splash(splash)
    , m_background(nullptr)
    , m_backgroundMouseOver(backgroundMouseOver)
    , m_mouseOver(false)
{
    hxassert(splash != 0);
    hxassert((m_backgroundMouseOver == 0) || (m_backgroundMouseOver->GetWidth() == width));
    hxassert((m_backgroundMouseOver == 0) || (m_backgroundMouseOver->GetHeight() == height));
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    SetSize(wxDefaultCoord, wxDefaultCoord, width, height);
    // Exactly the background it covers.
    m_background = Bitmaps::getInstance()->getBitmap(backgroundXpm, GetRect());
    hxassert(m_background != 0);
}

SplashClickArea::~SplashClickArea() {}

void SplashClickArea::eventOnLeftUp(wxMouseEvent&)
{
    m_splash->display();
}

// Does nothing: the paint draws a bitmap over the area, and erasing first would flash the
// background colour.
void SplashClickArea::eventOnEraseBackground(wxEraseEvent&) {}

void SplashClickArea::eventOnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Without a hover image the flag never turns true, so the plain background is drawn.
    if (m_backgroundMouseOver != nullptr && m_mouseOver) {
        dc.DrawBitmap(*m_backgroundMouseOver, 0, 0, false);
    } else {
        dc.DrawBitmap(*m_background, 0, 0, false);
    }
}

void SplashClickArea::eventOnEnterWindow(wxMouseEvent&)
{
    if (m_backgroundMouseOver != nullptr) {
        m_mouseOver = true;
        Refresh();
    }
    infoLabelShowTempText("Click for additional information.");
}

void SplashClickArea::eventOnLeaveWindow(wxMouseEvent&)
{
    if (m_backgroundMouseOver != nullptr) {
        m_mouseOver = false;
        Refresh();
    }
    infoLabelRevertTempText();
}

} // namespace hx
