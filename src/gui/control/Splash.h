#pragma once

#include "shared/GlobalsProvider.h"

#include <wx/bitmap.h>
#include <wx/string.h>
#include <wx/window.h>

#include <cstdint>

namespace hx {

class AudioEditor;

// The about screen: a window as large as the editor that lies over its
// background panel, with a centred image and an optional one-line link. A
// release on the link opens the link's address in the default browser; a
// release anywhere else closes the about screen and reveals the editor.
class Splash : public GlobalsProvider, public wxWindow
{
public:
    // Opens an address in a browser; answers whether it did. `flags` are the
    // toolkit's browser flags.
    using BrowserLauncher = bool (*)(wxString const& url, int flags);

    // Toolkit thread. `appPanel` is the background panel it covers; `xpm` the
    // about image (from the bitmap cache).
    Splash(Globals* globals, AudioEditor* audioEditor, wxWindow* parent, wxWindow* appPanel, char const* const* xpm);
    Splash(Splash const&) = delete;
    Splash& operator=(Splash const&) = delete;
    ~Splash() override;

    // Toolkit thread. The link's text, address and place; an empty text means
    // no link. The link's measured area is kept.
    void setUpdateInfo(wxString text, wxString url, int x, int y);
    // Toolkit thread: covers the editor: background panel and waveform view
    // hidden, the about screen shown.
    void display();

    // Toolkit thread. Replaces how addresses are opened, process-wide (tests
    // record the call instead of starting a browser); null restores the
    // default browser.
    static void setBrowserLauncher(BrowserLauncher launcher);

    // Toolkit event thread.
    void eventOnLeftUp(wxMouseEvent& event);
    void eventOnMotion(wxMouseEvent& event);
    void eventOnPaint(wxPaintEvent& event);

    wxString const& getUpdateText() const { return m_updateText; }
    wxString const& getUpdateUrl() const { return m_updateUrl; }
    wxRect const& getLinkRect() const { return m_linkRect; }
    bool isMouseOverLink() const { return m_mouseOverLink; }

private:
    bool hasLink() const { return !m_updateText.IsEmpty() && !m_linkRect.IsEmpty(); }

    wxWindow* m_appPanel;
    wxBitmap* m_bitmap;
    wxString m_updateText;
    wxString m_updateUrl;
    int32_t m_updateTextX;
    int32_t m_updateTextY;
    bool m_mouseOverLink;
    wxRect m_linkRect;
    AudioEditor* m_audioEditor;

    static BrowserLauncher s_browserLauncher;

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
