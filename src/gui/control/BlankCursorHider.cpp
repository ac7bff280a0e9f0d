/*
 * Switches the window's cursor between blank and default. m_hidden turns a repeated hide or show
 * into a no-op, so SetCursor runs only on a real change.
 */
#include "gui/control/BlankCursorHider.h"

#include <wx/cursor.h>
#include <wx/window.h>

namespace hx {

BlankCursorHider::BlankCursorHider(wxWindow* window)
    : m_window(window)
    , m_hidden(false)
{
}

void BlankCursorHider::hideCursor()
{
    if (!m_hidden) {
        m_hidden = true;
        m_window->SetCursor(wxCursor(wxCURSOR_BLANK));
    }
}

void BlankCursorHider::resetCursor()
{
    if (m_hidden) {
        m_hidden = false;
        m_window->SetCursor(wxNullCursor);
    }
}

} // namespace hx
