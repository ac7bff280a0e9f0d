#pragma once

#include "gui/control/CursorHider.h"

class wxWindow;

namespace hx {

// Hides the pointer by giving the window that holds the mouse capture a blank
// cursor, and shows it by restoring the window's default cursor. A hide while
// hidden and a show while shown do nothing, so hides and shows stay paired.
class BlankCursorHider : public CursorHider
{
public:
    explicit BlankCursorHider(wxWindow* window);
    BlankCursorHider(BlankCursorHider const&) = delete;
    BlankCursorHider& operator=(BlankCursorHider const&) = delete;

    // Toolkit event thread.
    void hideCursor() override;
    void resetCursor() override;

private:
    wxWindow* m_window;
    bool m_hidden;
};

} // namespace hx
