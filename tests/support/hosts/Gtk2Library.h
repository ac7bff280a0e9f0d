#pragma once

#include <cstdint>
#include <string>

namespace hxtest {

// The few calls of GTK 2 (and the GLib and GDK under it) that the GTK 2 test
// host makes, looked up in libgtk-x11-2.0.so.0 loaded with dlopen, as the
// system has the library but not its headers. Widgets are opaque pointers;
// the GTK casting macros are only checks, so a GtkWidget* passes for a
// GtkWindow*, GtkContainer* or GtkSocket*.
//
// Host main thread only (GTK is not thread-safe).
class Gtk2Library
{
public:
    typedef void* Widget;
    typedef int (*SourceFunction)(void* data);
    typedef void (*Callback)();

    // Loads the library (RTLD_NOW | RTLD_GLOBAL, as a host linked to it has
    // it) and looks up every call; isLoaded() tells whether all were found.
    Gtk2Library();
    bool isLoaded() const { return m_loaded; }
    std::string const& error() const { return m_error; }

    int (*init_check)(int* argc, char*** argv) = nullptr;
    char const* (*check_version)(unsigned required_major, unsigned required_minor, unsigned required_micro) = nullptr;
    Widget (*window_new)(int type) = nullptr;
    void (*window_set_title)(Widget window, char const* title) = nullptr;
    void (*window_move)(Widget window, int x, int y) = nullptr;
    Widget (*socket_new)() = nullptr;
    // GdkNativeWindow: a 32-bit XID on X11.
    uint32_t (*socket_get_id)(Widget socket) = nullptr;
    void (*widget_set_size_request)(Widget widget, int width, int height) = nullptr;
    void (*container_add)(Widget container, Widget child) = nullptr;
    void (*widget_show_all)(Widget widget) = nullptr;
    void (*widget_destroy)(Widget widget) = nullptr;
    void (*main)() = nullptr;
    void (*main_quit)() = nullptr;
    unsigned (*timeout_add)(unsigned interval, SourceFunction function, void* data) = nullptr;
    unsigned long (*signal_connect_data)(void* instance, char const* signal, Callback handler, void* data,
                                         void (*destroy)(void*, void*), int flags) = nullptr;
    void* (*x11_get_default_xdisplay)() = nullptr;

    static constexpr int kTopLevelWindow = 0;

private:
    template <typename Function>
    void find(Function& function, char const* name);

    void* m_handle;
    bool m_loaded;
    std::string m_error;
};

} // namespace hxtest
