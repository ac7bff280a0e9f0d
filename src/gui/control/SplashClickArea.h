#pragma once

#include "shared/GlobalsProvider.h"

#include <wx/bitmap.h>
#include <wx/window.h>

namespace hx {

class AudioEditor;
class Splash;

// A hot area of the editor (the product's logo): shows a hover image and a
// help text while the pointer is over it; a click opens the about screen.
class SplashClickArea : public GlobalsProvider, public wxWindow
{
public:
    // Toolkit thread. The area shows the piece of `backgroundXpm` that lies
    // under its own rectangle; `backgroundMouseOver` (or null for none) must
    // have the area's size.
    SplashClickArea(Globals* globals, AudioEditor* audioEditor, wxWindow* parent, Splash* splash,
                    char const* const* backgroundXpm, int x, int y, int width, int height,
                    wxBitmap* backgroundMouseOver);
    SplashClickArea(SplashClickArea const&) = delete;
    SplashClickArea& operator=(SplashClickArea const&) = delete;
    ~SplashClickArea() override;

    // Toolkit event thread.
    void eventOnLeftUp(wxMouseEvent& event);
    void eventOnEraseBackground(wxEraseEvent& event);
    void eventOnPaint(wxPaintEvent& event);
    void eventOnEnterWindow(wxMouseEvent& event);
    void eventOnLeaveWindow(wxMouseEvent& event);

    bool isMouseOver() const { return m_mouseOver; }

private:
    Splash* m_splash;
    wxBitmap* m_background;
    wxBitmap* m_backgroundMouseOver;
    bool m_mouseOver;

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
