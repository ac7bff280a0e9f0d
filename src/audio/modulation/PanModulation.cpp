#include "audio/modulation/PanModulation.h"

#include "audio/other/AudioMath.h"
#include "shared/HxAssert.h"

#include <cmath>

namespace hx {

namespace {
const int kBlockFrames = 512;
} // namespace

PanModulation::PanModulation(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortAudio(nullptr)
    , m_inPortMod(nullptr)
    , m_outPort(nullptr)
{
    m_inPortAudio = createInPort(2, kBlockFrames);
    m_inPortMod = createInPort(1, kBlockFrames);
    m_outPort = createOutPort(2, kBlockFrames);
}

PanModulation::~PanModulation() = default;

void PanModulation::process(int samples)
{
    hxassert(m_inPortMod->isConnected());
    hxassert(m_inPortMod->isModulated());

    float const* mod = m_inPortMod->getChannel(0);
    float const* inLeft = m_inPortAudio->getChannel(0);
    float const* inRight = m_inPortAudio->getChannel(1);
    float* outLeft = m_outPort->getChannel(0);
    float* outRight = m_outPort->getChannel(1);
    double const sqrt2 = static_cast<double>(getAudioMath()->getSqrt2());

    // Each sample is read before its output is written, so the output may be
    // the input buffer itself.
    for (int i = 0; i < samples; ++i) {
        float p = mod[i] * 0.5f + 0.5f;
        if (p < 0.0f) {
            p = 0.0f;
        }
        if (p > 1.0f) {
            p = 1.0f;
        }
        float const gainLeft = static_cast<float>(std::sqrt(static_cast<double>(p)) * sqrt2);
        float const gainRight = static_cast<float>(std::sqrt(static_cast<double>(1.0f - p)) * sqrt2);
        outLeft[i] = gainLeft * inLeft[i];
        outRight[i] = gainRight * inRight[i];
    }
}

} // namespace hx
