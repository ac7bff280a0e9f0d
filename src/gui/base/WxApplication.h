#pragma once

#include <wx/app.h>

namespace hx {

// The toolkit's application object inside the plug-in. The toolkit is entered
// once per editor (its constructor) and left once per editor (its
// destructor); the first successful enter of the process starts the toolkit,
// the last leave shuts it down. When the host has already started the same
// toolkit in its process, the editors join it and never shut it down.
class WxApplication : public wxApp
{
public:
    WxApplication();
    ~WxApplication() override;
    // Never fails: all the editor needs is built by the editors themselves.
    bool OnInit() override;

    // Host user-interface thread. False when the toolkit cannot start (no
    // display): the caller must then build no window, and must not call
    // leave() for this enter.
    static bool enter();
    // Host user-interface thread. Balances one successful enter(); a leave
    // without one is ignored.
    static void leave();
    // Host user-interface thread: the number of successful enters not yet left.
    static int getEnterCount();
    // True while the editors use a toolkit the host had started.
    static bool isJoined();

    // Host user-interface thread: registers the XPM image handler once.
    static void initImageHandler();
    static bool s_imageHandlerInitialized;
};

} // namespace hx

wxDECLARE_APP(hx::WxApplication);
