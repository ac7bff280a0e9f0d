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

    // Whether the ports of a graph made with these globals take their storage
    // when they are made (the default: the audio thread then never
    // allocates), or when first used. Only a graph that never processes
    // audio (the editor's copy) may leave it to the first use; set before
    // the graph is made.
    void setReservesPortStorage(bool reserves) { m_reservesPortStorage = reserves; }
    bool reservesPortStorage() const { return m_reservesPortStorage; }

private:
    AudioMath* m_audioMath;
    InfoLabelListener* m_infoLabelListener;
    bool m_reservesPortStorage;
};

} // namespace hx
