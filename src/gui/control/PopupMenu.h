#pragma once

#include "shared/GlobalsProvider.h"

#include <wx/menu.h>

namespace hx {

class MenuListener;

// The toolkit menu a Menu pops up: reports the chosen item (ids from 1) to
// its listener as an entry index from 0.
class PopupMenu : public GlobalsProvider, public wxMenu
{
public:
    // Toolkit thread. `listener` is not owned.
    PopupMenu(Globals* globals, MenuListener* listener);
    ~PopupMenu() override;

protected:
    // Toolkit event thread (inside the pop-up's own event loop).
    void eventOnMenu(wxCommandEvent& event);

    MenuListener* m_menuListener;

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
