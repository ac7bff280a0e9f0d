#include "support/wxhost/WxHostLoop.h"

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/panel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <dlfcn.h>

namespace hxtest {

namespace {

enum TimerId
{
    kIdleTimer = 1,
    kQuitTimer,
    kStartTimer
};

constexpr int kIdleMilliseconds = 33;
// Side by side, apart, inside a 1280 x 1024 screen; the others on top of the
// first two (index modulo 2).
constexpr int kLeft = 20;
constexpr int kTop = 20;
constexpr int kApart = 540;

// The X window of a panel's client area, made a native window first (as a
// host must before it can hand an X window to a plug-in).
unsigned long nativeWindow(wxWindow* window)
{
    GtkWidget* const widget = window->m_wxwindow != nullptr ? window->m_wxwindow : window->m_widget;
    if (widget == nullptr) {
        return 0;
    }
    if (!gtk_widget_get_realized(widget)) {
        gtk_widget_realize(widget);
    }
    GdkWindow* const gdkWindow = gtk_widget_get_window(widget);
    if (gdkWindow == nullptr || !gdk_window_ensure_native(gdkWindow)) {
        return 0;
    }
    return GDK_WINDOW_XID(gdkWindow);
}

// GTK centres a dialog on its parent when it shows it (the toolkit keeps
// the position it was asked for, so moving it there again does nothing):
// moved by GTK itself afterwards, it stays where the host wants it.
void placeAt(wxDialog* dialog, int x, int y)
{
    gtk_window_move(GTK_WINDOW(dialog->GetHandle()), x, y);
}

} // namespace

WxHostLoop::WxHostLoop(wxWindow* parent, bool modal, bool deepBind)
    : m_parent(parent)
    , m_modal(modal)
    , m_deepBind(deepBind)
    , m_idleTimer(&m_events, kIdleTimer)
    , m_quitTimer(&m_events, kQuitTimer)
    , m_startTimer(&m_events, kStartTimer)
{
    m_events.Bind(wxEVT_TIMER, &WxHostLoop::onTimer, this);
}

WxHostLoop::~WxHostLoop()
{
    m_idleTimer.Stop();
    m_quitTimer.Stop();
    m_startTimer.Stop();
    for (auto const& window : m_windows) {
        if (window.second.dialog != nullptr) {
            window.second.dialog->Destroy();
        }
    }
}

int WxHostLoop::moduleFlags() const
{
    return RTLD_NOW | (m_deepBind ? RTLD_DEEPBIND : RTLD_LOCAL);
}

void* WxHostLoop::editorDisplay() const
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

void WxHostLoop::onTimer(wxTimerEvent& event)
{
    switch (event.GetId()) {
    case kIdleTimer:
        if (m_idle) {
            m_idle();
        }
        break;
    case kQuitTimer:
        if (m_nested != nullptr) {
            m_nested->ScheduleExit();
        }
        break;
    case kStartTimer: {
        std::function<void()> const body = m_body;
        body();
        if (m_modalDialog != nullptr) {
            m_modalDialog->EndModal(wxID_OK);
        }
        break;
    }
    default:
        event.Skip();
    }
}

unsigned long WxHostLoop::openWindow(int index, int width, int height)
{
    HostWindow window = {nullptr, nullptr};
    int const column = index % 2;
    if (m_modal && m_modalDialog != nullptr) {
        window.area = new wxPanel(m_modalDialog, wxID_ANY, wxPoint(column * kApart, 0), wxSize(width, height));
    } else {
        window.dialog = new wxDialog(m_parent, wxID_ANY,
                                     index == 0   ? "Effect"
                                     : index == 1 ? "Second effect"
                                                  : "Further effect",
                                     wxPoint(kLeft + column * kApart, kTop), wxDefaultSize);
        window.area = new wxPanel(window.dialog, wxID_ANY, wxPoint(0, 0), wxSize(width, height));
        window.dialog->SetClientSize(width, height);
    }
    window.area->SetBackgroundColour(wxColour(0xFF, 0x00, 0xFF));
    if (window.dialog != nullptr) {
        window.dialog->Show();
        placeAt(window.dialog, kLeft + column * kApart, kTop);
    } else {
        window.area->Show();
    }
    unsigned long const area = nativeWindow(window.area);
    if (area == 0) {
        if (window.dialog != nullptr) {
            window.dialog->Destroy();
        } else {
            window.area->Destroy();
        }
        return 0;
    }
    m_windows[area] = window;
    return area;
}

void WxHostLoop::closeWindow(unsigned long area)
{
    auto const found = m_windows.find(area);
    if (found == m_windows.end()) {
        return;
    }
    if (found->second.dialog != nullptr) {
        // A top-level goes at the loop's next idle time.
        found->second.dialog->Destroy();
    } else {
        found->second.area->Destroy();
    }
    m_windows.erase(found);
}

void WxHostLoop::setIdle(std::function<void()> idle)
{
    m_idle = std::move(idle);
    if (!m_idleTimer.IsRunning()) {
        m_idleTimer.Start(kIdleMilliseconds);
    }
}

void WxHostLoop::runFor(int milliseconds)
{
    wxGUIEventLoop loop;
    wxEventLoopBase* const outer = m_nested;
    m_nested = &loop;
    m_quitTimer.StartOnce(milliseconds > 0 ? milliseconds : 1);
    loop.Run();
    m_nested = outer;
}

void WxHostLoop::runInDialog(std::function<void()> body)
{
    if (!m_modal) {
        body();
        return;
    }
    m_body = std::move(body);
    // Wide enough for two effect windows side by side.
    m_modalDialog = new wxDialog(m_parent, wxID_ANY, "Effect (modal)", wxPoint(kLeft, kTop), wxDefaultSize);
    m_modalDialog->SetClientSize(2 * kApart, 700);
    // From a timer of the modal loop, once it runs.
    m_startTimer.StartOnce(1);
    m_modalDialog->CallAfter([this]() { placeAt(m_modalDialog, kLeft, kTop); });
    m_modalDialog->ShowModal();
    m_modalDialog->Destroy();
    m_modalDialog = nullptr;
    m_body = std::function<void()>();
}

} // namespace hxtest
