#include "gui/control/Menu.h"

#include "audio/base/ParameterConversion.h"
#include "gui/base/Bitmaps.h"
#include "gui/control/PopupMenu.h"
#include "shared/HxAssert.h"

#include <gtk/gtk.h>

#include <cmath>

namespace hx {

// clang-format off
wxBEGIN_EVENT_TABLE(Menu, Label)
    EVT_LEFT_DOWN(Menu::eventOnLeftDown)
    EVT_RIGHT_DOWN(Menu::eventOnRightDown)
    EVT_MOUSE_CAPTURE_LOST(Menu::eventOnMouseCaptureLost)
    EVT_IDLE(Menu::eventOnIdle)
wxEND_EVENT_TABLE()
    // clang-format on

    Menu::Menu(Globals* globals, AudioEditor* editor, wxWindow* parent, int parameterId, int x, int y, int fontSize,
               char const* const* xpm, int states, int textX, int textY, wxColour colourNormal,
               wxColour colourMouseOver, wxColour colourInactive, wxColour colourInactiveMouseOver)
    : Label(globals, editor, parent, x, y, "menu", xpm, states, fontSize, static_cast<wxAlignment>(0), parameterId,
            textX, textY, colourNormal, colourMouseOver, colourInactive, colourInactiveMouseOver, false)
    , m_popupMenu(nullptr)
    , m_selectionMade(false)
    , m_gestureEnded(false)
    , m_popupY(0)
    , m_menuItemCount(0)
{
    wxBitmap* background = Bitmaps::getInstance()->getBitmap(xpm);
    hxassert(background != 0);
    m_popupY = background->GetHeight() / states;
    m_popupMenu = new hx::PopupMenu(globals, this);
}

Menu::~Menu()
{
    delete m_popupMenu;
    m_popupMenu = nullptr;
}

void Menu::addEntry(wxString text)
{
    if (text == "-") {
        m_popupMenu->AppendSeparator();
        return;
    }
    m_popupMenu->Append(m_menuItemCount + 1, text, wxEmptyString);
    ++m_menuItemCount;
}

wxString Menu::entryText(int index) const
{
    return m_popupMenu->GetLabel(index + 1);
}

int Menu::entryIndexFor(float value) const
{
    if (std::isnan(value) || value < 0.0f) {
        return 0;
    }
    if (value >= static_cast<float>(m_menuItemCount - 1)) {
        return m_menuItemCount - 1;
    }
    return static_cast<int>(value + 1.0f) - 1;
}

void Menu::entrySelected(int index)
{
    if (index < 0 || index >= m_menuItemCount) {
        return;
    }
    SetLabel(entryText(index));
    beginEdit();
    updateAudioEditor(static_cast<float>(index));
    endEdit();
    m_selectionMade = true;
}

void Menu::setValue(float value)
{
    m_pending.applyOrStore(value, [this](float v) { storeValue(v); });
}

void Menu::storeValue(float value)
{
    // A menu whose entries are not filled in yet has nothing to show; a host
    // value that arrives then must not stop the process.
    if (m_menuItemCount == 0) {
        SetLabel(wxEmptyString);
        return;
    }
    SetLabel(entryText(entryIndexFor(value)));
}

void Menu::applyPendingValue()
{
    m_pending.applyPending([this](float v) { storeValue(v); });
}

float Menu::getValueRastered(float normalized)
{
    // The shell's table of every parameter converts with the same steps.
    return ParameterConversion::steps(m_menuItemCount).rastered(normalized);
}

float Menu::getValueNormalized(float value)
{
    return ParameterConversion::steps(m_menuItemCount).normalized(value);
}

void Menu::eventOnLeftDown(wxMouseEvent&)
{
    if (HasCapture()) {
        ReleaseMouse();
        return;
    }
    m_selectionMade = false;
    m_gestureEnded = false;
    // The pop-up's loop runs the editor's other events too: a close may end
    // the gesture from inside it, and the menu, then no longer on screen,
    // takes no capture.
    wxWindow::PopupMenu(m_popupMenu, 0, m_popupY);
    if (!m_selectionMade && !m_gestureEnded) {
        CaptureMouse();
    }
}

void Menu::endGesture(bool windowsGone)
{
    m_gestureEnded = true;
    if (windowsGone) {
        return;
    }
    if (m_popupMenu->m_popupShown) {
        // Its loop ends when it hides.
        gtk_menu_shell_cancel(GTK_MENU_SHELL(m_popupMenu->m_menu));
    }
    if (HasCapture()) {
        ReleaseMouse();
    }
}

void Menu::eventOnRightDown(wxMouseEvent&)
{
    if (HasCapture()) {
        ReleaseMouse();
    }
}

void Menu::eventOnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // The toolkit has taken the capture already; nothing to release.
}

void Menu::eventOnIdle(wxIdleEvent& event)
{
    applyPendingValue();
    event.Skip();
}

} // namespace hx
