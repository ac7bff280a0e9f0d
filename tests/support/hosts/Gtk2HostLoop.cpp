/*
 * Runs the GTK 2 host over the calls looked up by Gtk2Library. Each opened window is a top-level
 * window holding a socket, kept by the socket's X window so closeWindow can destroy it later. Idle
 * comes from one repeating timeout, and runFor enters GTK's main loop until a one-shot timeout
 * quits it. The three static callbacks get this loop back through their data pointer.
 */
#include "support/hosts/Gtk2HostLoop.h"

#include <dlfcn.h>

#include <string>

namespace hxtest {

namespace {

// Period of the idle timeout: 33 ms, about 30 calls a second.
constexpr unsigned kIdleMilliseconds = 33;

} // namespace

Gtk2HostLoop::Gtk2HostLoop(Gtk2Library const& gtk)
    : m_gtk(gtk)
{
}

int Gtk2HostLoop::moduleFlags() const
{
    return RTLD_NOW | RTLD_LOCAL;
}

void* Gtk2HostLoop::editorDisplay() const
{
    return m_gtk.x11_get_default_xdisplay();
}

unsigned long Gtk2HostLoop::openWindow(int index, int width, int height)
{
    Gtk2Library::Widget const window = m_gtk.window_new(Gtk2Library::kTopLevelWindow);
    m_gtk.window_set_title(window, index == 0   ? "gtk2 host: effect"
                                   : index == 1 ? "gtk2 host: second effect"
                                                : "gtk2 host: further effect");
    // Side by side, apart, inside a 1280 x 1024 screen; the others on top of
    // the first two.
    m_gtk.window_move(window, 20 + (index % 2) * 540, 20);
    // The size request is set on the socket, so the area handed to the editor is width x height,
    // whatever the window's own frame adds.
    Gtk2Library::Widget const socket = m_gtk.socket_new();
    m_gtk.widget_set_size_request(socket, width, height);
    m_gtk.container_add(window, socket);
    // Cast to the generic Callback type that signal_connect_data takes; GTK calls it with the
    // socket and this loop as data.
    m_gtk.signal_connect_data(socket, "plug-removed", reinterpret_cast<Gtk2Library::Callback>(&onPlugRemoved), this,
                              nullptr, 0);
    m_gtk.widget_show_all(window);
    unsigned long const area = m_gtk.socket_get_id(socket);
    // Keyed by the value the scenarios hold, so closeWindow can find the top-level window from the
    // area alone.
    m_windows[area] = window;
    return area;
}

void Gtk2HostLoop::closeWindow(unsigned long area)
{
    auto const found = m_windows.find(area);
    // An unknown area does nothing, so closing the same area twice is harmless.
    if (found != m_windows.end()) {
        m_gtk.widget_destroy(found->second);
        m_windows.erase(found);
    }
}

void Gtk2HostLoop::setIdle(std::function<void()> idle)
{
    m_idle = std::move(idle);
    // Only the first call adds the timeout; later calls only replace the function, so at most one
    // idle timeout ever runs.
    if (!m_idleTimerStarted) {
        m_idleTimerStarted = true;
        m_gtk.timeout_add(kIdleMilliseconds, &onIdleTimer, this);
    }
}

void Gtk2HostLoop::runFor(int milliseconds)
{
    // A negative time becomes 0. GTK's main loop nests, and main_quit ends the innermost level,
    // which is the one this call enters.
    m_gtk.timeout_add(static_cast<unsigned>(milliseconds > 0 ? milliseconds : 0), &onQuitTimer, this);
    m_gtk.main();
}

int Gtk2HostLoop::onIdleTimer(void* self)
{
    Gtk2HostLoop* const loop = static_cast<Gtk2HostLoop*>(self);
    if (loop->m_idle) {
        loop->m_idle();
    }
    return 1; // keep the timeout
}

int Gtk2HostLoop::onQuitTimer(void* self)
{
    static_cast<Gtk2HostLoop*>(self)->m_gtk.main_quit();
    return 0; // once
}

int Gtk2HostLoop::onPlugRemoved(void*, void* self)
{
    // Counted for plugRemovals; returning nonzero keeps the socket alive after its plug goes.
    ++static_cast<Gtk2HostLoop*>(self)->m_plugRemovals;
    return 1; // keep the socket
}

} // namespace hxtest
