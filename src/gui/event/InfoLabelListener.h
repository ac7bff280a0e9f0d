#pragma once

#include <wx/string.h>

namespace hx {

// Receiver of the information line's texts. No virtual destructor: objects are
// never deleted through it.
//
// Host dispatcher thread (suspend, resume, chunks) or toolkit thread (editor
// commands), whichever sends the text. An implementation that owns a window
// stores the text and flags it for the toolkit thread.
class InfoLabelListener
{
public:
    virtual void infoLabelChanged(wxString text) = 0;
    virtual void infoLabelShowTempText(wxString text) = 0;
    virtual void infoLabelRevertTempText() = 0;
};

} // namespace hx
