/*
 * Smooths a mono control signal sample by sample with a fixed-cutoff one-pole low-pass whose
 * double state persists across blocks. A constant input is copied through unsmoothed and leaves
 * the state alone.
 */
#include "audio/filter/ParameterSmoother.h"

#include "audio/other/AudioMath.h"
#include "shared/EngineConstants.h"

#include <cmath>

namespace hx {

// The state starts at 0, so a first signal ramps up from 0 even if constants passed through before
// it.
ParameterSmoother::ParameterSmoother(Globals* globals, AudioNode* parent, float cutoff)
    : AudioNode(globals, parent)
    , m_inPort(nullptr)
    , m_outPort(nullptr)
    , m_cutoff(cutoff)
    , m_state(0.0)
{
    m_inPort = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
    m_outPort = createOutPort(1, EngineConstants::SUB_BLOCK_FRAMES);
}

void ParameterSmoother::process(int samples)
{
    if (!m_inPort->isModulated()) {
        m_outPort->setValue(m_inPort->getValue());
        m_outPort->setModulated(false);
        return;
    }

    // Recomputed per block so that a sample-rate change takes effect at once.
    double const a = std::exp(-2.0 * getAudioMath()->getCutoffMultiplicatorMultPi(static_cast<double>(m_cutoff)));
    float const* in = m_inPort->getChannel(0);
    float* out = m_outPort->getChannel(0);
    // With a = 0.9, state 0 and input 1, the output runs 0.1, 0.19, 0.271, and so on.
    for (int i = 0; i < samples; ++i) {
        m_state = static_cast<double>(in[i]) * (1.0 - a) + a * m_state;
        out[i] = static_cast<float>(m_state);
    }
    m_outPort->setModulated(true);
}

} // namespace hx
