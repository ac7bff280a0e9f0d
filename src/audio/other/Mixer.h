#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Three mono inputs mixed to stereo, each with a constant gain and pan.
// Pan 0 is fully left, 0.5 centre (gain G on both sides), 1 fully right; the
// law is equal power scaled so that the centre keeps unity gain.
class Mixer : public AudioNode
{
public:
    Mixer(Globals* globals, AudioNode* parent);

    // Audio thread.
    void process(int samples) override;

    Port<float>* m_inPortAudio1;
    Port<float>* m_inPortGain1;
    Port<float>* m_inPortPan1;
    Port<float>* m_inPortAudio2;
    Port<float>* m_inPortGain2;
    Port<float>* m_inPortPan2;
    Port<float>* m_inPortAudio3;
    Port<float>* m_inPortGain3;
    Port<float>* m_inPortPan3;
    Port<float>* m_outPort;

private:
    // Step A writes the output, step B adds to it.
    template <bool Accumulate>
    void mixInput(Port<float>* audio, Port<float>* gain, Port<float>* pan, int samples);
};

} // namespace hx
