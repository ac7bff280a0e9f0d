#pragma once

#include "shared/GlobalsProvider.h"

#include <wx/string.h>

namespace hx {

// One entry of the local preset library: the id (also the name of its data
// file; the hash for presets from the exchange), name, a one-digit flag kept
// with the entry, author and the ISO date it entered the library.
class Preset : public GlobalsProvider
{
public:
    Preset(Globals* globals, int id, wxString name, int flag, wxString author, wxString date);

    int getId() const { return m_id; }
    wxString const& getName() const { return m_name; }
    int getFlag() const { return m_flag; }
    wxString const& getAuthor() const { return m_author; }
    wxString const& getDate() const { return m_date; }

private:
    int m_id;
    wxString m_name;
    int m_flag;
    wxString m_author;
    wxString m_date;
};

} // namespace hx
