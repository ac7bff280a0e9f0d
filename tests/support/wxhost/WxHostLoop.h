#pragma once

#include "support/hosts/HostLoop.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <map>

class wxDialog;
class wxEventLoopBase;
class wxPanel;
class wxWindow;

namespace hxtest {

// A host that runs wxWidgets itself, as a wx-based audio editor does: its
// effect windows are panels (in the host's colour, magenta) whose X windows
// go to effEditOpen; either all inside one modal dialog (an effect dialog:
// its modal loop and grab run while the editor is open) or each in a
// modeless dialog of its own (a realtime-effect panel). Its loop is the
// toolkit's; a wxTimer in it sends the editor idle every 33 ms (30 Hz).
// Loads plug-ins with RTLD_NOW | RTLD_DEEPBIND, or RTLD_NOW | RTLD_LOCAL.
//
// Toolkit main thread only.
class WxHostLoop : public HostLoop
{
public:
    // parent: the host's main window, owner of its dialogs.
    WxHostLoop(wxWindow* parent, bool modal, bool deepBind);
    ~WxHostLoop() override;
    WxHostLoop(WxHostLoop const&) = delete;
    WxHostLoop& operator=(WxHostLoop const&) = delete;

    int moduleFlags() const override;
    void* editorDisplay() const override;
    unsigned long openWindow(int index, int width, int height) override;
    void closeWindow(unsigned long area) override;
    void setIdle(std::function<void()> idle) override;
    void runFor(int milliseconds) override;

    // Runs body, called from the host's loop: for a modal host inside the
    // modal loop of its effect dialog, shown for it and ended after it.
    void runInDialog(std::function<void()> body);

private:
    struct HostWindow
    {
        // The modeless dialog of the window; null inside the modal one.
        wxDialog* dialog;
        wxPanel* area;
    };

    void onTimer(wxTimerEvent& event);

    wxWindow* m_parent;
    bool m_modal;
    bool m_deepBind;
    wxEvtHandler m_events;
    wxTimer m_idleTimer;
    wxTimer m_quitTimer;
    wxTimer m_startTimer;
    std::function<void()> m_idle;
    std::function<void()> m_body;
    wxEventLoopBase* m_nested = nullptr;
    wxDialog* m_modalDialog = nullptr;
    std::map<unsigned long, HostWindow> m_windows;
};

} // namespace hxtest
