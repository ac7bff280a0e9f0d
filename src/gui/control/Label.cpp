#include "gui/control/Label.h"

#include "gui/base/Bitmaps.h"
#include "gui/base/Font.h"
#include "shared/HxAssert.h"

#include <wx/dcbuffer.h>

#include <algorithm>

namespace hx {

// clang-format off
wxBEGIN_EVENT_TABLE(Label, AudioControl)
    EVT_ERASE_BACKGROUND(Label::eventOnEraseBackground)
    EVT_PAINT(Label::eventOnPaint)
    EVT_ENTER_WINDOW(Label::eventOnEnterWindow)
    EVT_LEAVE_WINDOW(Label::eventOnLeaveWindow)
wxEND_EVENT_TABLE()
    // clang-format on

    Label::Label(Globals* globals, AudioEditor* editor, wxWindow* parent, int x, int y, wxString text, int fontSize,
                 wxAlignment alignment, int parameterId, int textX, int textY, wxColour colourNormal,
                 wxColour colourMouseOver, wxColour colourInactive, wxColour colourInactiveMouseOver, bool multiLine)
    : AudioControl(globals, editor, parent, parameterId, wxPoint(x, y))
    , m_label(text)
    , m_background(nullptr)
    , m_bitmapNormal(nullptr)
    , m_bitmapMouseOver(nullptr)
    , m_bitmapInactive(nullptr)
    , m_bitmapInactiveMouseOver(nullptr)
    , m_colourNormal(colourNormal)
    , m_colourMouseOver(colourMouseOver)
    , m_colourInactive(colourInactive)
    , m_colourInactiveMouseOver(colourInactiveMouseOver)
    , m_alignment(alignment)
    , m_textX(textX)
    , m_textY(textY)
    , m_multiLine(multiLine)
    , m_active(true)
    , m_mouseOver(false)
{
    init(fontSize);
}

Label::Label(Globals* globals, AudioEditor* editor, wxWindow* parent, int x, int y, wxString text,
             char const* const* xpm, int states, int fontSize, wxAlignment alignment, int parameterId, int textX,
             int textY, wxColour colourNormal, wxColour colourMouseOver, wxColour colourInactive,
             wxColour colourInactiveMouseOver, bool multiLine)
    : Label(globals, editor, parent, x, y, text, fontSize, alignment, parameterId, textX, textY, colourNormal,
            colourMouseOver, colourInactive, colourInactiveMouseOver, multiLine)
{
    hxassert(states >= 1);
    wxBitmap* whole = Bitmaps::getInstance()->getBitmap(xpm);
    int width = whole->GetWidth();
    int frameHeight = whole->GetHeight() / states;
    wxBitmap** frames[4] = {&m_bitmapNormal, &m_bitmapMouseOver, &m_bitmapInactive, &m_bitmapInactiveMouseOver};
    for (int k = 0; k < states && k < 4; ++k) {
        *frames[k] = Bitmaps::getInstance()->getBitmap(xpm, wxRect(0, k * frameHeight, width, frameHeight));
    }
    DoSetSize(-1, -1, width, frameHeight, 0);
    m_background = m_bitmapNormal;
}

Label::Label(Globals* globals, AudioEditor* editor, wxWindow* parent, int x, int y, int width, int height,
             wxString text, char const* const* xpm, int fontSize, wxAlignment alignment, int parameterId, int textX,
             int textY, wxColour colourNormal, wxColour colourMouseOver, wxColour colourInactive,
             wxColour colourInactiveMouseOver, bool multiLine)
    : Label(globals, editor, parent, x, y, text, fontSize, alignment, parameterId, textX, textY, colourNormal,
            colourMouseOver, colourInactive, colourInactiveMouseOver, multiLine)
{
    DoSetSize(-1, -1, width, height, 0);
    m_background = Bitmaps::getInstance()->getBitmap(xpm, GetRect());
}

Label::~Label() {}

void Label::init(int fontSize)
{
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    SetFont(Font(fontSize));
    SetForegroundColour(m_colourNormal);
}

void Label::SetLabel(wxString const& text)
{
    if (&text != &m_label) {
        m_label = text;
    }
    Refresh(true, nullptr);
}

void Label::setValue(int, float) {}

void Label::setActive(bool active)
{
    m_active = active;
    bool changed = false;
    if (m_colourInactive.IsOk()) {
        wxColour colour;
        if (active) {
            colour = (m_colourMouseOver.IsOk() && m_mouseOver) ? m_colourMouseOver : m_colourNormal;
        } else {
            colour = (m_colourInactiveMouseOver.IsOk() && m_mouseOver) ? m_colourInactiveMouseOver : m_colourInactive;
        }
        SetForegroundColour(colour);
        changed = true;
    }
    if (m_bitmapInactive != nullptr) {
        if (active) {
            m_background = (m_bitmapMouseOver != nullptr && m_mouseOver) ? m_bitmapMouseOver : m_bitmapNormal;
        } else {
            m_background =
                (m_bitmapInactiveMouseOver != nullptr && m_mouseOver) ? m_bitmapInactiveMouseOver : m_bitmapInactive;
        }
        changed = true;
    }
    if (changed) {
        Refresh(true, nullptr);
    }
}

void Label::setMouseOver(bool over)
{
    m_mouseOver = over;
    bool changed = false;
    if (m_colourMouseOver.IsOk()) {
        if (m_active) {
            SetForegroundColour(over ? m_colourMouseOver : m_colourNormal);
            changed = true;
        } else if (m_colourInactiveMouseOver.IsOk()) {
            SetForegroundColour(over ? m_colourInactiveMouseOver : m_colourInactive);
            changed = true;
        }
    }
    if (m_bitmapMouseOver != nullptr) {
        if (m_active) {
            m_background = over ? m_bitmapMouseOver : m_bitmapNormal;
            changed = true;
        } else if (m_bitmapInactiveMouseOver != nullptr) {
            m_background = over ? m_bitmapInactiveMouseOver : m_bitmapInactive;
            changed = true;
        }
    }
    if (changed) {
        Refresh(true, nullptr);
    }
}

void Label::eventOnEraseBackground(wxEraseEvent&) {}

void Label::eventOnEnterWindow(wxMouseEvent& event)
{
    setMouseOver(true);
    event.Skip();
}

void Label::eventOnLeaveWindow(wxMouseEvent& event)
{
    setMouseOver(false);
    event.Skip();
}

void Label::eventOnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    wxSize size = GetClientSize();
    // A label whose image was missing or whose rectangle fell outside the
    // background image has no bitmap: it paints its text over the toolkit's
    // background colour instead of stopping.
    if (m_background != nullptr) {
        dc.DrawBitmap(*m_background, 0, 0, false);
    } else {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());

    int alignment = m_alignment;
    if (alignment != 0 && alignment != wxALIGN_CENTER && alignment != wxALIGN_RIGHT) {
        // Only left, centred and right are laid out; anything else is drawn
        // as left-aligned rather than stopping the host.
        alignment = 0;
    }
    if (m_multiLine) {
        wrapText(m_label, dc, size.GetWidth());
        dc.DrawLabel(m_label, wxNullBitmap,
                     wxRect(m_textX, m_textY, size.GetWidth() - m_textX, size.GetHeight() - m_textY), alignment, -1);
        return;
    }
    int x = m_textX;
    if (alignment != 0) {
        int textWidth = dc.GetTextExtent(m_label).GetWidth();
        x = alignment == wxALIGN_CENTER ? (size.GetWidth() - textWidth) / 2 : size.GetWidth() - textWidth;
    }
    dc.DrawText(m_label, x, m_textY);
}

void Label::wrapText(wxString& text, wxDC& dc, int width)
{
    // Each pass breaks the first line that is too wide: at the last blank that
    // makes the line fit, or, for a word too wide on its own, after the last
    // character that fits. Breaks already in the text stay.
    for (;;) {
        if (dc.GetMultiLineTextExtent(text).GetWidth() <= width) {
            return;
        }
        size_t lineStart = 0;
        size_t lineEnd = 0;
        for (;;) {
            lineEnd = text.find('\n', lineStart);
            wxString line = text.substr(lineStart, lineEnd == wxString::npos ? wxString::npos : lineEnd - lineStart);
            // A single character wider than the box cannot be broken further.
            if (line.length() > 1 && dc.GetTextExtent(line).GetWidth() > width) {
                break;
            }
            if (lineEnd == wxString::npos) {
                return; // every line fits, or cannot be broken further
            }
            lineStart = lineEnd + 1;
        }
        size_t lineLength = (lineEnd == wxString::npos ? text.length() : lineEnd) - lineStart;
        wxString line = text.substr(lineStart, lineLength);
        // The longest prefix that fits, then the last blank inside it (a blank
        // replaced by the break takes no room on either line).
        size_t fits = 0;
        while (fits < lineLength && dc.GetTextExtent(line.substr(0, fits + 1)).GetWidth() <= width) {
            ++fits;
        }
        size_t blank = line.rfind(' ', fits);
        if (blank != wxString::npos && blank > 0) {
            text[lineStart + blank] = '\n';
        } else {
            // One word too wide for the box: break it inside, keeping at least
            // one character per line so the loop always advances.
            text.insert(lineStart + std::max<size_t>(fits, 1), '\n');
        }
    }
}

} // namespace hx
