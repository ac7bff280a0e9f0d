#pragma once

#include <wx/string.h>

namespace hx {

// Receiver of the information line's texts. No virtual destructor: objects are
// never deleted through it.
class InfoLabelListener
{
public:
    virtual void infoLabelChanged(wxString text) = 0;
    virtual void infoLabelShowTempText(wxString text) = 0;
    virtual void infoLabelRevertTempText() = 0;
};

} // namespace hx
