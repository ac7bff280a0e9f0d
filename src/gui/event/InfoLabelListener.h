#pragma once

#include <string>

namespace hx {

// Receiver of the information line's texts, in UTF-8. No virtual destructor: objects are
// never deleted through it.
//
// Host dispatcher thread (suspend, resume, chunks) or toolkit thread (editor
// commands), whichever sends the text. An implementation that owns a window
// stores the text and flags it for the toolkit thread.
class InfoLabelListener
{
public:
    virtual void infoLabelChanged(std::string const& text) = 0;
    virtual void infoLabelShowTempText(std::string const& text) = 0;
    virtual void infoLabelRevertTempText() = 0;
};

} // namespace hx
