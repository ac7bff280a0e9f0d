#pragma once

#include <functional>

class wxWindow;
class wxWindowDestroyEvent;

namespace hx {

// The editor inside a host that runs the same toolkit in this process: when
// the X window the host hands over is the client area of one of the host's
// own toolkit windows, the editor's panel becomes a plain child of that
// window instead of living in a top-level window of its own inside it. It is
// then part of the host's window tree: the host's loop paints it, its modal
// dialogs' grabs let its input through, and its size is nobody's guess.
//
// While joined, the host's window is watched: should the host destroy it with
// the editor still inside (without closing the editor first), the editor's
// panel is taken back before the toolkit destroys the host window's children.
// Host user-interface thread only.
class JoinedHostWindow
{
public:
    // The host's toolkit window whose client area (or whose own top-level
    // window) is nativeWindow, an X11 window id; null when nativeWindow is
    // no window of this process's toolkit.
    static wxWindow* findHostWindow(void* nativeWindow);

    // Moves panel into hostWindow. takeBack moves it out again (into the
    // editor's hidden holder); it runs from the destructor, or at once when
    // the host destroys its window first.
    JoinedHostWindow(wxWindow* hostWindow, wxWindow* panel, std::function<void()> takeBack);
    // Takes the panel back (unless that already happened) and stops watching.
    ~JoinedHostWindow();
    JoinedHostWindow(JoinedHostWindow const&) = delete;
    JoinedHostWindow& operator=(JoinedHostWindow const&) = delete;

    // The host's window; null once the host destroyed it.
    wxWindow* getHostWindow() const { return m_hostWindow; }
    // True when the host's window is a top-level utility window (the
    // toolkit's tool-window style), which the editor treats as floating.
    bool isFloating() const;

private:
    void onHostWindowDestroyed(wxWindowDestroyEvent& event);
    void release();

    wxWindow* m_hostWindow;
    wxWindow* m_panel;
    std::function<void()> m_takeBack;
};

} // namespace hx
