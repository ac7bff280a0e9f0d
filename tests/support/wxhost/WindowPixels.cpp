/*
 * Reads window state straight from the X server over the Xlib connection of the default GDK
 * display. Each X call runs between a GDK X11 error trap push and pop, so an X error, such as a
 * window already gone, is dropped and not raised through GDK. The functions then report failure as
 * an empty vector, 0 or false. nativeWindow supplies the X ids that read, children and size take.
 */
#include "support/wxhost/WindowPixels.h"

#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hxtest {

namespace {

Display* display()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

} // namespace

unsigned long WindowPixels::nativeWindow(wxWindow* window)
{
    // The client widget m_wxwindow is used when present, and the outer m_widget otherwise.
    GtkWidget* const widget = window->m_wxwindow != nullptr ? window->m_wxwindow : window->m_widget;
    GdkWindow* const gdkWindow = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    // The result is 0 when the widget has no GdkWindow yet or the window cannot be made native.
    if (gdkWindow == nullptr || !gdk_window_ensure_native(gdkWindow)) {
        return 0;
    }
    return GDK_WINDOW_XID(gdkWindow);
}

std::vector<uint32_t> WindowPixels::read(unsigned long window, int width, int height)
{
    std::vector<uint32_t> pixels;
    GdkDisplay* const gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    // XSync waits until the server has handled the requests sent so far, so the image includes the
    // drawing they asked for.
    XSync(display(), False);
    // XGetImage returns null when the rectangle does not lie within the window, and that leaves
    // pixels empty.
    XImage* const image = XGetImage(display(), window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image != nullptr) {
        pixels.reserve(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The mask keeps only the low 24 bits of each pixel value.
                pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
            }
        }
        XDestroyImage(image);
    }
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return pixels;
}

std::vector<unsigned long> WindowPixels::children(unsigned long window)
{
    std::vector<unsigned long> found;
    GdkDisplay* const gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    // XQueryTree answers nonzero on success, and list may be null when there are no children. The
    // list belongs to Xlib and is freed with XFree.
    if (XQueryTree(display(), window, &root, &parent, &list, &count) != 0 && list != nullptr) {
        found.assign(list, list + count);
        XFree(list);
    }
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return found;
}

bool WindowPixels::size(unsigned long window, int& width, int& height)
{
    GdkDisplay* const gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    XWindowAttributes attributes{};
    bool const ok = XGetWindowAttributes(display(), window, &attributes) != 0;
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    // On failure both outputs are set to 0, so callers never read stale sizes.
    width = ok ? attributes.width : 0;
    height = ok ? attributes.height : 0;
    return ok;
}

} // namespace hxtest
