/*
 * Builds a library entry, moving the strings passed by value into its fields.
 */
#include "presets/Preset.h"

#include <utility>

namespace hx {

Preset::Preset(Globals* globals, int id, wxString name, int flag, wxString author, wxString date)
    : GlobalsProvider(globals)
    , m_id(id)
    , m_name(std::move(name))
    , m_flag(flag)
    , m_author(std::move(author))
    , m_date(std::move(date))
{
}

} // namespace hx
