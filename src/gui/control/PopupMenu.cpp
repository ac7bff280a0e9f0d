/*
 * Turns a chosen item of the toolkit menu into an entry index for its listener: item ids start at
 * 1, so the listener receives id minus one.
 */
#include "gui/control/PopupMenu.h"

#include "gui/event/MenuListener.h"

namespace hx {

// clang-format off
wxBEGIN_EVENT_TABLE(PopupMenu, wxMenu)
    EVT_MENU(wxID_ANY, PopupMenu::eventOnMenu)
wxEND_EVENT_TABLE()
    // clang-format on

    PopupMenu::PopupMenu(Globals* globals, MenuListener* listener)
    : GlobalsProvider(globals)
    , wxMenu(0L)
    , m_menuListener(listener)
{
}

PopupMenu::~PopupMenu() {}

void PopupMenu::eventOnMenu(wxCommandEvent& event)
{
    m_menuListener->entrySelected(event.GetId() - 1);
}

} // namespace hx
