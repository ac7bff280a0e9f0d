#pragma once

#include "gui/base/PendingValue.h"
#include "gui/control/Label.h"
#include "gui/event/MenuListener.h"

namespace hx {

class PopupMenu;

// Drop-down list for a parameter whose plain value is an entry index: shows
// the chosen entry's text over a skin image and, when clicked, pops up its
// entries directly below itself. A choice is one complete edit. The host sees
// entry i of n as i / n.
class Menu : public Label, public MenuListener
{
public:
    // Toolkit thread. Shows "menu" until its first value.
    Menu(Globals* globals, AudioEditor* editor, wxWindow* parent, int parameterId, int x, int y, int fontSize,
         char const* const* xpm, int states, int textX, int textY, wxColour colourNormal, wxColour colourMouseOver,
         wxColour colourInactive, wxColour colourInactiveMouseOver);
    ~Menu() override;

    // Toolkit thread: "-" adds a separator, anything else a selectable entry.
    void addEntry(wxString text);

    // Toolkit event thread: entry `index` (from 0) was chosen.
    void entrySelected(int index) override;

    using Label::setValue;
    // Any thread. The entry index as a float; shown bounded to the entries
    // (NaN as the first). On the toolkit thread the text follows at once; on
    // any other the value waits for the toolkit thread.
    void setValue(float value) override;
    using Label::getValueRastered;
    // Any thread: host value 0..1 (bounded first; NaN as 0) to entry index.
    float getValueRastered(float normalized) override;
    using Label::getValueNormalized;
    // Any thread: entry index to host value, index / entries.
    float getValueNormalized(float value) override;
    // Toolkit thread: applies a value stored from another thread.
    void applyPendingValue() override;
    // Toolkit thread: takes down the pop-up (no entry is chosen) and lets go
    // of the capture.
    void endGesture(bool windowsGone) override;

    int getMenuItemCount() const { return m_menuItemCount; }
    // The entry index a value shows: bounded to the entries, NaN as 0.
    int entryIndexFor(float value) const;
    wxString entryText(int index) const;
    hx::PopupMenu* getPopupMenu() const { return m_popupMenu; }

protected:
    void eventOnLeftDown(wxMouseEvent& event);
    void eventOnRightDown(wxMouseEvent& event);
    void eventOnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void eventOnIdle(wxIdleEvent& event);
    void storeValue(float value);

    hx::PopupMenu* m_popupMenu;
    bool m_selectionMade;
    // Set when a gesture is ended while the pop-up is up.
    bool m_gestureEnded;
    int m_popupY;
    int m_menuItemCount;
    PendingValue m_pending;

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
