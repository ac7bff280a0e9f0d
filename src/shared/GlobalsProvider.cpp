/*
 * Gives a class its instance's Globals and AudioMath, and forwards information-line texts to the
 * registered listener.
 */
#include "shared/GlobalsProvider.h"

#include "gui/event/InfoLabelListener.h"
#include "shared/Globals.h"
#include "shared/HxAssert.h"

namespace hx {

GlobalsProvider::GlobalsProvider(Globals* globals)
    : m_globals(globals)
    , m_audioMath(nullptr)
{
    hxassert(m_globals != 0);
    // Cached from the Globals; the asserts stop the process on a null pointer.
    m_audioMath = globals->getAudioMath();
    hxassert(m_audioMath != 0);
}

// No globals here: the information-line calls need the other constructor.
GlobalsProvider::GlobalsProvider()
    : m_globals(nullptr)
    , m_audioMath(nullptr)
{
}

void GlobalsProvider::infoLabelChanged(std::string const& text)
{
    // Looked up per call, so a listener registered after this provider was made is reached.
    InfoLabelListener* infoLabelListener = m_globals->getInfoLabelListener();
    hxassert(infoLabelListener != 0);
    infoLabelListener->infoLabelChanged(text);
}

void GlobalsProvider::infoLabelShowTempText(std::string const& text)
{
    InfoLabelListener* infoLabelListener = m_globals->getInfoLabelListener();
    hxassert(infoLabelListener != 0);
    infoLabelListener->infoLabelShowTempText(text);
}

void GlobalsProvider::infoLabelRevertTempText()
{
    InfoLabelListener* infoLabelListener = m_globals->getInfoLabelListener();
    hxassert(infoLabelListener != 0);
    infoLabelListener->infoLabelRevertTempText();
}

} // namespace hx
