#pragma once

#include <wx/nativewin.h>

namespace hx {

// A toolkit top-level window wrapped around the host's native window (an X11
// window id passed as a pointer), so that the editor's panels can be placed
// into it. It takes over the host window's style, title (as its name), a
// fresh id and its shown state, and lets go of the host's window again
// without closing or destroying it. Toolkit thread only (the editor
// process's main thread).
class WxWindow : public wxNativeContainerWindow
{
public:
    // Adopts the window at once; IsAdopted() tells whether that worked (a
    // null or unknown window is refused, never used).
    explicit WxWindow(void* nativeWindow);
    WxWindow(WxWindow const&) = delete;
    WxWindow& operator=(WxWindow const&) = delete;
    // Detaches first; the host's window survives. The toolkit destroys our own native window after this body: when the
    // host may already have destroyed it, delete inside an X11ErrorTrap (the
    // editor's release does).
    ~WxWindow() override;

    // Toolkit event thread.
    bool ProcessEvent(wxEvent& event) override;
    bool IsTopLevel() const override { return true; }

    // In order: style, name, id, event handling (the toolkit's native window
    // inside the host's), shown state.
    void AdoptAttributesFromNativeWindow();
    void AdoptWindowStyle();
    void AdoptWindowName();
    void AdoptWindowId();
    void AdoptVisibility();
    void AdoptEventHandling();

    // With a window: wraps it (when none is wrapped yet). With null: detaches
    // from the host's window, which keeps existing and keeps its state.
    void SetWindowHandle(void* nativeWindow);

    // Toolkit thread: the toolkit's notice that the host destroyed its window
    // (and ours inside it). The wrapper stays alive and only remembers it.
    void OnNativeDestroyed() override;
    // Toolkit thread: whether the host's window is gone, from that notice or,
    // before the toolkit ran its events, from asking the server.
    bool IsHostGone();
    // Toolkit thread: the toolkit's own X window inside the host's, or 0.
    unsigned long GetOwnXWindow() const;

    bool IsFloatingWindow() const { return m_isFloating; }
    bool IsAdopted() const { return m_adopted; }
    void* GetNativeWindow() const { return m_nativeWindow; }

private:
    void* m_nativeWindow;
    bool m_isFloating;
    bool m_adopted;
    bool m_hostViewable;
    bool m_hostGone;
    int m_reservedId;
};

} // namespace hx
