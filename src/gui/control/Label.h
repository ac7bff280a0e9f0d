#pragma once

#include "gui/control/AudioControl.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>

namespace hx {

// Text drawn over a bitmap: one of up to four frames of a skin image (normal,
// pointer over, inactive, inactive with pointer over) or the piece of the
// background image under the control. The text colour follows the same four
// states; an invalid colour switches its state's colour change off. A
// multi-line label wraps its text at blanks to its width, writing the breaks
// into the text. Values sent to a label are ignored.
class Label : public AudioControl
{
public:
    // Toolkit thread. Frames cut from `xpm`, `states` of them stacked
    // vertically (at least 1); the control takes one frame's size.
    Label(Globals* globals, AudioEditor* editor, wxWindow* parent, int x, int y, wxString text, char const* const* xpm,
          int states, int fontSize, wxAlignment alignment, int parameterId, int textX, int textY, wxColour colourNormal,
          wxColour colourMouseOver, wxColour colourInactive, wxColour colourInactiveMouseOver, bool multiLine);
    // Toolkit thread. Background: the piece of `xpm` (the parent's background
    // image) at the control's own rectangle.
    Label(Globals* globals, AudioEditor* editor, wxWindow* parent, int x, int y, int width, int height, wxString text,
          char const* const* xpm, int fontSize, wxAlignment alignment, int parameterId, int textX, int textY,
          wxColour colourNormal, wxColour colourMouseOver, wxColour colourInactive, wxColour colourInactiveMouseOver,
          bool multiLine);
    ~Label() override;

    // Toolkit thread: stores the text and repaints, also when unchanged.
    void SetLabel(wxString const& text) override;
    wxString GetLabel() const override { return m_label; }

    using AudioControl::setValue;
    // Any thread: ignored.
    void setValue(int id, float value) override;
    // Toolkit thread.
    void setActive(bool active) override;

    // Wraps `text` in place for a box `width` pixels wide as measured by
    // `dc`: while a line is too wide, its last blank that lets it fit becomes
    // a line break; a word wider than the box on its own is broken after the
    // last character that fits (at least one character per line).
    static void wrapText(wxString& text, wxDC& dc, int width);

    bool isMouseOver() const { return m_mouseOver; }
    bool isActive() const { return m_active; }
    wxBitmap* getBackground() const { return m_background; }

protected:
    // Toolkit thread. What both constructors share: no bitmap yet.
    Label(Globals* globals, AudioEditor* editor, wxWindow* parent, int x, int y, wxString text, int fontSize,
          wxAlignment alignment, int parameterId, int textX, int textY, wxColour colourNormal, wxColour colourMouseOver,
          wxColour colourInactive, wxColour colourInactiveMouseOver, bool multiLine);
    void init(int fontSize);
    void setMouseOver(bool over);

    void eventOnEraseBackground(wxEraseEvent& event);
    void eventOnPaint(wxPaintEvent& event);
    void eventOnEnterWindow(wxMouseEvent& event);
    void eventOnLeaveWindow(wxMouseEvent& event);

    wxString m_label;
    wxBitmap* m_background;
    wxBitmap* m_bitmapNormal;
    wxBitmap* m_bitmapMouseOver;
    wxBitmap* m_bitmapInactive;
    wxBitmap* m_bitmapInactiveMouseOver;
    wxColour m_colourNormal;
    wxColour m_colourMouseOver;
    wxColour m_colourInactive;
    wxColour m_colourInactiveMouseOver;
    int m_alignment;
    int m_textX;
    int m_textY;
    bool m_multiLine;
    bool m_active;
    bool m_mouseOver;

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
