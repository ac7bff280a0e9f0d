#pragma once

#include <wx/string.h>

namespace hx {

class AudioMath;
class Globals;

// Base of nearly every class of an instance: access to the instance's
// Globals and AudioMath, and the information line. No virtual operations, so
// never delete through a GlobalsProvider*.
class GlobalsProvider
{
public:
    explicit GlobalsProvider(Globals* globals);
    GlobalsProvider();
    ~GlobalsProvider() {}

    Globals* getGlobals() const { return m_globals; }
    AudioMath* getAudioMath() const { return m_audioMath; }

    void infoLabelChanged(wxString text);
    void infoLabelShowTempText(wxString text);
    void infoLabelRevertTempText();

protected:
    Globals* m_globals;
    AudioMath* m_audioMath;
};

} // namespace hx
