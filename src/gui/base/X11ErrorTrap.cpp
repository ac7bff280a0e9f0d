/*
 * Wraps a GDK X11 error trap: it is pushed on construction when the default display is X11, and
 * popped once, by failed() or else by the destructor.
 */
#include "gui/base/X11ErrorTrap.h"

#include <gdk/gdkx.h>

namespace hx {

namespace {

GdkDisplay* x11Display()
{
    GdkDisplay* const display = gdk_display_get_default();
    return display != nullptr && GDK_IS_X11_DISPLAY(display) ? display : nullptr;
}

} // namespace

X11ErrorTrap::X11ErrorTrap()
    : m_active(x11Display() != nullptr)
{
    if (m_active) {
        gdk_x11_display_error_trap_push(x11Display());
    }
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (m_active) {
        gdk_x11_display_error_trap_pop_ignored(x11Display());
    }
}

bool X11ErrorTrap::failed()
{
    if (!m_active) {
        return false;
    }
    // Cleared before popping so that the destructor does not pop this trap a second time.
    m_active = false;
    return gdk_x11_display_error_trap_pop(x11Display()) != 0;
}

} // namespace hx
