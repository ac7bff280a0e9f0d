/*
 * Opens the GTK 2 library and fills each function pointer by looking its name up in the library's
 * handle. Any name not found clears m_loaded and is added to m_error, so isLoaded is true only
 * when the library opened and every lookup succeeded.
 */
#include "support/hosts/Gtk2Library.h"

#include <dlfcn.h>

namespace hxtest {

template <typename Function>
void Gtk2Library::find(Function& function, char const* name)
{
    void* const address = m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
    if (address == nullptr) {
        m_loaded = false;
        // The names are joined with ", ", e.g. "no gtk_main, no g_timeout_add"; the pointer stays
        // null.
        m_error += std::string(m_error.empty() ? "" : ", ") + "no " + name;
        return;
    }
    function = reinterpret_cast<Function>(address);
}

Gtk2Library::Gtk2Library()
    : m_handle(dlopen("libgtk-x11-2.0.so.0", RTLD_NOW | RTLD_GLOBAL))
    , m_loaded(m_handle != nullptr)
{
    if (m_handle == nullptr) {
        char const* const text = dlerror();
        // dlerror may return null, so a fixed text is the fallback; no lookups follow.
        m_error = text != nullptr ? text : "libgtk-x11-2.0.so.0 cannot be loaded";
        return;
    }
    // Looked up through the library's handle: GLib's, GObject's and GDK's
    // calls come from its dependencies.
    find(init_check, "gtk_init_check");
    find(check_version, "gtk_check_version");
    find(window_new, "gtk_window_new");
    find(window_set_title, "gtk_window_set_title");
    find(window_move, "gtk_window_move");
    find(socket_new, "gtk_socket_new");
    find(socket_get_id, "gtk_socket_get_id");
    find(widget_set_size_request, "gtk_widget_set_size_request");
    find(container_add, "gtk_container_add");
    find(widget_show_all, "gtk_widget_show_all");
    find(widget_destroy, "gtk_widget_destroy");
    find(main, "gtk_main");
    find(main_quit, "gtk_main_quit");
    find(timeout_add, "g_timeout_add");
    find(signal_connect_data, "g_signal_connect_data");
    find(x11_get_default_xdisplay, "gdk_x11_get_default_xdisplay");
}

} // namespace hxtest
