#include "gui/base/JoinedHostWindow.h"

#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdint>

namespace hx {

namespace {

GdkWindow* clientWindowOf(wxWindow* window)
{
    return window->m_wxwindow != nullptr ? gtk_widget_get_window(window->m_wxwindow) : nullptr;
}

GdkWindow* outerWindowOf(wxWindow* window)
{
    return window->m_widget != nullptr ? gtk_widget_get_window(window->m_widget) : nullptr;
}

// The window in this tree whose client area is target or, failing that, whose
// outer window is.
wxWindow* findIn(wxWindow* window, GdkWindow* target)
{
    if (clientWindowOf(window) == target) {
        return window;
    }
    for (wxWindow* child : window->GetChildren()) {
        if (wxWindow* found = findIn(child, target)) {
            return found;
        }
    }
    if (outerWindowOf(window) == target) {
        return window;
    }
    return nullptr;
}

} // namespace

wxWindow* JoinedHostWindow::findHostWindow(void* nativeWindow)
{
    GdkDisplay* const display = gdk_display_get_default();
    if (nativeWindow == nullptr || display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    // Only windows this process's toolkit made (or wrapped) are known here; a
    // window of another process, or of a host that runs another toolkit,
    // is not.
    Window const xid = static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeWindow));
    GdkWindow* const target = gdk_x11_window_lookup_for_display(display, xid);
    if (target == nullptr) {
        return nullptr;
    }
    for (wxWindow* topLevel : wxTopLevelWindows) {
        if (wxWindow* found = findIn(topLevel, target)) {
            return found;
        }
    }
    return nullptr;
}

JoinedHostWindow::JoinedHostWindow(wxWindow* hostWindow, wxWindow* panel, std::function<void()> takeBack)
    : m_hostWindow(hostWindow)
    , m_panel(panel)
    , m_takeBack(std::move(takeBack))
{
    m_hostWindow->Bind(wxEVT_DESTROY, &JoinedHostWindow::onHostWindowDestroyed, this);
    m_panel->Reparent(m_hostWindow);
}

JoinedHostWindow::~JoinedHostWindow()
{
    release();
}

bool JoinedHostWindow::isFloating() const
{
    return m_hostWindow != nullptr && m_hostWindow->IsTopLevel() && m_hostWindow->HasFlag(wxFRAME_TOOL_WINDOW);
}

void JoinedHostWindow::onHostWindowDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Sent to the host's window first, before its children go; the event of
    // a child window passes here on its way up and is not ours.
    if (event.GetEventObject() != m_hostWindow) {
        return;
    }
    release();
}

void JoinedHostWindow::release()
{
    if (m_hostWindow == nullptr) {
        return;
    }
    wxWindow* const hostWindow = m_hostWindow;
    m_hostWindow = nullptr;
    hostWindow->Unbind(wxEVT_DESTROY, &JoinedHostWindow::onHostWindowDestroyed, this);
    if (m_panel->GetParent() == hostWindow && m_takeBack) {
        m_takeBack();
    }
}

} // namespace hx
