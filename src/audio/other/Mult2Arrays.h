#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Product of two per-sample control signals; a signal only while both inputs
// carry one.
class Mult2Arrays : public AudioNode
{
public:
    Mult2Arrays(Globals* globals, AudioNode* parent);

    // Audio thread.
    void process(int samples) override;

    Port<float>* m_inPort1;
    Port<float>* m_inPort2;
    Port<float>* m_outPort;
};

} // namespace hx
