#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Publishes the host's timing as three constant one-sample ports that the
// oscillator reads. The values are written directly by the graph; the node
// is never processed.
class TimeInfo : public AudioNode
{
public:
    TimeInfo(Globals* globals, AudioNode* parent);
    ~TimeInfo() override;

    // Audio thread, from the wrapper's block processing.
    void setTempoInBpm(float bpm);
    void setPpqPos(float ppqPos);
    void setAllowSync(bool allowSync);

    // Does nothing: the values are set, not computed.
    void process(int samples) override;

    // Never flagged modulated: they are constants.
    Port<float>* m_outPortTempo;     // beats (quarter notes) per minute
    Port<float>* m_outPortPpqPos;    // song position in quarter notes
    Port<float>* m_outPortAllowSync; // 1.0 when the oscillator may re-lock its phase, else 0.0
};

} // namespace hx
