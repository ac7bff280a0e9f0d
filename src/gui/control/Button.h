#pragma once

#include "gui/control/AudioControl.h"

#include <wx/bitmap.h>

namespace hx {

class ButtonListener;

// Image button: one frame of a skin strip (normal, pointer over and, with
// three states, pointer over while pressed). Reports clicks, Shift-clicks and
// pointer crossings to its listener under its id, and shows its help text in
// the information line while the pointer is over it. Carries no parameter.
class Button : public AudioControl
{
public:
    // Toolkit thread. `bitmap` holds `states` (2 or 3) frames side by side
    // (`horizontal`) or stacked; it belongs to the bitmap cache.
    Button(Globals* globals, AudioEditor* editor, wxWindow* parent, ButtonListener* listener, int x, int y,
           wxBitmap* bitmap, int id, wxString info, int states, bool horizontal);
    ~Button() override;

    bool isPressed() const { return m_pressed; }
    bool isMouseOver() const { return m_mouseOver; }
    int getId() const { return m_id; }
    // The offset of the frame shown, along the strip: 0, one frame or two.
    int frameOffset() const;

protected:
    void eventOnPaint(wxPaintEvent& event);
    void eventOnLeftDown(wxMouseEvent& event);
    void eventOnLeftUp(wxMouseEvent& event);
    void eventOnEnterWindow(wxMouseEvent& event);
    void eventOnLeaveWindow(wxMouseEvent& event);

    ButtonListener* m_listener;
    wxBitmap* m_bitmap;
    int m_id;
    wxString m_info;
    int m_states;
    bool m_horizontal;
    bool m_pressed;
    bool m_mouseOver;

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
