/*
 * Drives GTK widgets in tests with synthetic X11 input through the XTest extension on the display
 * GDK opened. focus gives a widget's toplevel window the keyboard focus, and pointTo moves the
 * pointer to a widget's centre. click presses and releases button 1 wherever the pointer is, and
 * type presses keys for ASCII text, which X delivers to the focused window. So pointTo comes
 * before click, and focus before type.
 */
#include "presets/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace hx {
namespace test {

namespace {

Display* display()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

void key(KeyCode code, bool down)
{
    XTestFakeKeyEvent(display(), code, down ? True : False, CurrentTime);
}

} // namespace

bool XTestInput::focus(GtkWidget* widget)
{
    GdkWindow* const window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
    if (window == nullptr)
        return false;
    GdkDisplay* const gdkDisplay = gdk_display_get_default();
    // The trap catches X errors raised by the focus request. XSync makes the server process the
    // request before the trap is popped, so a nonzero code means focusing failed.
    gdk_x11_display_error_trap_push(gdkDisplay);
    XSetInputFocus(display(), GDK_WINDOW_XID(window), RevertToParent, CurrentTime);
    XSync(display(), False);
    return gdk_x11_display_error_trap_pop(gdkDisplay) == 0;
}

void XTestInput::pointTo(GtkWidget* widget)
{
    GtkWidget* const toplevel = gtk_widget_get_toplevel(widget);
    int originX = 0;
    int originY = 0;
    // The target is the toplevel's origin, plus the widget's offset in it, plus half its size. For
    // example, origin (100,50), offset (10,20) and size 80×30 give (150,85).
    gdk_window_get_origin(gtk_widget_get_window(toplevel), &originX, &originY);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y);
    GtkAllocation size;
    gtk_widget_get_allocation(widget, &size);
    XTestFakeMotionEvent(display(), -1, originX + x + size.width / 2, originY + y + size.height / 2, CurrentTime);
    XFlush(display());
}

void XTestInput::click()
{
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    XFlush(display());
}

void XTestInput::type(std::string const& text)
{
    KeyCode const shift = XKeysymToKeycode(display(), XK_Shift_L);
    for (char const c : text) {
        // Printable ASCII characters are their own keysyms.
        KeySym const symbol = static_cast<unsigned char>(c);
        KeyCode const code = XKeysymToKeycode(display(), symbol);
        // A character with no key in the current keymap gets keycode 0 and is skipped without
        // notice.
        if (code == 0)
            continue;
        // When the key's first-level symbol differs from the wanted one, as with A sharing a key
        // with a, Shift is held around the press.
        bool const shifted = XkbKeycodeToKeysym(display(), code, 0, 0) != symbol;
        if (shifted)
            key(shift, true);
        key(code, true);
        key(code, false);
        if (shifted)
            key(shift, false);
    }
    XFlush(display());
}

} // namespace test
} // namespace hx
