#pragma once

namespace hx {

class AudioMath;
class InfoLabelListener;

// Services shared by every object of one plug-in instance. Nothing here is
// shared between instances.
class Globals
{
public:
    Globals();
    ~Globals();
    Globals(Globals const&) = delete;
    Globals& operator=(Globals const&) = delete;

    AudioMath* getAudioMath() { return m_audioMath; }

    // The product editor registers itself at the end of its constructor.
    void setInfoLabelListener(InfoLabelListener* listener) { m_infoLabelListener = listener; }
    InfoLabelListener* getInfoLabelListener() { return m_infoLabelListener; }

private:
    AudioMath* m_audioMath;
    InfoLabelListener* m_infoLabelListener;
};

} // namespace hx
