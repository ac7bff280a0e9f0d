#pragma once

#include "support/hosts/Gtk2Library.h"
#include "support/hosts/HostLoop.h"

#include <map>

namespace hxtest {

// A host built on GTK 2, as the hosts that link it run: GTK started before
// any plug-in loads, each effect window a GtkWindow holding a GtkSocket of
// the editor's size whose X window goes to effEditOpen, GTK's main loop
// running, and a GLib timeout in it sending the editor idle every 33 ms
// (30 Hz). Loads plug-ins with RTLD_NOW | RTLD_LOCAL.
//
// The socket takes a foreign X window reparented into it as its plug; when
// that window goes (the editor leaves, or its process dies) the host keeps
// the socket ("plug-removed" answered TRUE), so the window stays usable.
class Gtk2HostLoop : public HostLoop
{
public:
    // gtk is loaded and GTK started.
    explicit Gtk2HostLoop(Gtk2Library const& gtk);
    Gtk2HostLoop(Gtk2HostLoop const&) = delete;
    Gtk2HostLoop& operator=(Gtk2HostLoop const&) = delete;

    int moduleFlags() const override;
    void* editorDisplay() const override;
    unsigned long openWindow(int index, int width, int height) override;
    void closeWindow(unsigned long area) override;
    void setIdle(std::function<void()> idle) override;
    void runFor(int milliseconds) override;

    // How often a socket lost its plug.
    int plugRemovals() const { return m_plugRemovals; }

private:
    static int onIdleTimer(void* self);
    static int onQuitTimer(void* self);
    static int onPlugRemoved(void* socket, void* self);

    Gtk2Library const& m_gtk;
    std::function<void()> m_idle;
    bool m_idleTimerStarted = false;
    // The top-level window of each socket, by the socket's X window.
    std::map<unsigned long, Gtk2Library::Widget> m_windows;
    int m_plugRemovals = 0;
};

} // namespace hxtest
