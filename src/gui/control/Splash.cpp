/*
 * Draws the about screen over the editor and handles its single link. A paint fills the window
 * with the field colour and centres the about image. When a link text is set, the paint also draws
 * it and measures its area, but only on the first such paint; motion and release treat the link as
 * present only once that area exists. A release outside the link hides the screen, shows the
 * background panel and the waveform view again, and tells the editor the about screen was
 * dismissed. Opening the link goes through a process-wide launcher that can be replaced.
 */
#include "gui/control/Splash.h"

#include "gui/AudioEditor.h"
#include "gui/base/Bitmaps.h"
#include "gui/base/Font.h"
#include "shared/HxAssert.h"

#include <wx/dcbuffer.h>
#include <wx/utils.h>

namespace hx {

namespace {

// Default launcher: hands the address and flags straight to the toolkit.
bool launchDefaultBrowser(wxString const& url, int flags)
{
    return wxLaunchDefaultBrowser(url, flags);
}

// Runs in the base initialiser, so the panel is checked before a window is created from its size.
wxSize sizeOf(wxWindow* window)
{
    hxassert(window != 0);
    return window->GetSize();
}

// The field around a smaller about image.
wxColour const kFieldColour(244, 244, 244);
wxColour const kLinkColour(0, 0, 0);
wxColour const kLinkHoverColour(120, 0, 0);

} // namespace

Splash::BrowserLauncher Splash::s_browserLauncher = launchDefaultBrowser;

// clang-format off
wxBEGIN_EVENT_TABLE(Splash, wxWindow)
    EVT_LEFT_UP(Splash::eventOnLeftUp)
    EVT_MOTION(Splash::eventOnMotion)
    EVT_PAINT(Splash::eventOnPaint)
wxEND_EVENT_TABLE()
    // clang-format on

    Splash::Splash(Globals* globals, AudioEditor* audioEditor, wxWindow* parent, wxWindow* appPanel,
                   char const* const* xpm)
    : GlobalsProvider(globals)
    , wxWindow(parent, wxID_ANY, wxPoint(0, 0), sizeOf(appPanel), 0, "panel")
    , m_appPanel(appPanel)
    , m_bitmap(Bitmaps::getInstance()->getBitmap(xpm))
    , m_updateTextX(0)
    , m_updateTextY(0)
    , m_mouseOverLink(false)
    , m_linkRect(0, 0, 0, 0)
    , m_audioEditor(audioEditor)
{
    hxassert(audioEditor != 0);
    hxassert(m_bitmap != 0);
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    SetSize(wxDefaultCoord, wxDefaultCoord, m_appPanel->GetSize().GetWidth(), m_appPanel->GetSize().GetHeight());
    SetFont(Font(12));
}

Splash::~Splash() {}

void Splash::setUpdateInfo(wxString text, wxString url, int x, int y)
{
    m_updateText = text;
    m_updateUrl = url;
    m_updateTextX = x;
    m_updateTextY = y;
    // The area measured for an earlier text would take clicks where that
    // text stood; the next paint measures the new one.
    m_linkRect = wxRect(0, 0, 0, 0);
    m_mouseOverLink = false;
    Refresh();
}

void Splash::display()
{
    m_appPanel->Show(false);
    m_audioEditor->ShowOpenGL(false);
    Show(true);
}

void Splash::setBrowserLauncher(BrowserLauncher launcher)
{
    s_browserLauncher = launcher != nullptr ? launcher : launchDefaultBrowser;
}

void Splash::eventOnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    wxSize size = GetClientSize();
    dc.SetPen(wxPen(kFieldColour, 1));
    dc.SetBrush(wxBrush(kFieldColour));
    dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());
    // Centred in the client area: with a 600-wide window and a 400-wide image the image starts at
    // x = 100; an image larger than the window gets a negative offset and is cut on both sides.
    dc.DrawBitmap(*m_bitmap, (size.GetWidth() - m_bitmap->GetWidth()) / 2,
                  (size.GetHeight() - m_bitmap->GetHeight()) / 2, false);
    if (m_updateText.IsEmpty()) {
        return;
    }
    dc.SetFont(GetFont());
    dc.SetTextForeground(m_mouseOverLink ? kLinkHoverColour : kLinkColour);
    dc.DrawText(m_updateText, m_updateTextX, m_updateTextY);
    if (m_linkRect.IsEmpty()) {
        // Measured once, by the first paint that draws the text.
        wxCoord width = 0;
        wxCoord height = 0;
        dc.GetTextExtent(m_updateText, &width, &height);
        m_linkRect = wxRect(m_updateTextX, m_updateTextY, width, height);
    }
}

void Splash::eventOnMotion(wxMouseEvent& event)
{
    if (!hasLink()) {
        return;
    }
    // Repaints only when the pointer crosses the link's edge, not on every motion.
    bool inside = m_linkRect.Contains(event.GetPosition());
    if (inside != m_mouseOverLink) {
        m_mouseOverLink = inside;
        Refresh();
    }
}

void Splash::eventOnLeftUp(wxMouseEvent& event)
{
    // Until the first paint has measured the link, a release anywhere closes the screen, even a
    // release over the text.
    if (hasLink() && m_linkRect.Contains(event.GetPosition())) {
        // A failure to start a browser leaves the about screen as it is.
        s_browserLauncher(m_updateUrl, wxBROWSER_NEW_WINDOW);
        return;
    }
    Show(false);
    m_appPanel->Show(true);
    m_audioEditor->ShowOpenGL(true);
    m_audioEditor->setAboutScreenDismissed(true);
}

} // namespace hx
