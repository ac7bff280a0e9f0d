#pragma once

#include <string>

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

    void infoLabelChanged(std::string const& text);
    void infoLabelShowTempText(std::string const& text);
    void infoLabelRevertTempText();

protected:
    Globals* m_globals;
    AudioMath* m_audioMath;
};

} // namespace hx
