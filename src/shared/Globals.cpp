/*
 * Makes the instance's AudioMath with the globals and deletes it with them.
 */
#include "shared/Globals.h"

#include "audio/other/AudioMath.h"

namespace hx {

Globals::Globals()
    : m_audioMath(new AudioMath())
    , m_infoLabelListener(nullptr)
    , m_reservesPortStorage(true)
{
}

Globals::~Globals()
{
    delete m_audioMath;
    m_audioMath = nullptr;
}

} // namespace hx
