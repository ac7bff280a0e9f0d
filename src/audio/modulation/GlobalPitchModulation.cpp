#include "audio/modulation/GlobalPitchModulation.h"

#include "audio/modulation/ModulationControl.h"
#include "audio/modulation/ModulationLoops.h"
#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

#include <cmath>

namespace hx {

namespace {

// 2^127 is the largest power of two a float holds; a larger sum would turn
// the double ratio into a float it cannot represent. Within any sensible range
// (a few octaves) the bound never acts.
double const MAX_RATIO_OCTAVES = 127.0;

// A sum that is not a number plays at the unchanged pitch (ratio 1) rather
// than handing NaN to an oscillator, whose phase would never recover.
double boundedOctaves(float sum)
{
    if (std::isnan(sum)) {
        return 0.0;
    }
    return sum > MAX_RATIO_OCTAVES ? MAX_RATIO_OCTAVES : static_cast<double>(sum);
}

// Adds one stage of summands to the output when it is a signal from the
// previous stages (the stage's sum first, the output last), else makes the
// stage's sum the output.
void addStage(float* out, bool& outIsSignal, ModulationLoops::Terms const& summands, long n)
{
    if (summands.count() == 0) {
        return;
    }
    if (outIsSignal) {
        ModulationLoops::add(out, out, true, summands, n);
    } else {
        ModulationLoops::sum(out, summands, n);
    }
    outIsSignal = true;
}

void addIfApplies(ModulationLoops::Terms& summands, Port<float>* source, float intensity)
{
    if (intensity != 0.0f && source->isModulated()) {
        summands.add(ModulationLoops::summand(source->getChannel(0), intensity));
    }
}

} // namespace

GlobalPitchModulation::GlobalPitchModulation(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortEg1(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortEg1Intensity(createInPort(1, 1))
    , m_inPortEg2(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortEg2Intensity(createInPort(1, 1))
    , m_inPortLfo1(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortLfo1Intensity(createInPort(1, 1))
    , m_inPortLfo2(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortLfo2Intensity(createInPort(1, 1))
    , m_inPortAdd(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_outPort(createOutPort(1, EngineConstants::SUB_BLOCK_FRAMES))
{
}

GlobalPitchModulation::~GlobalPitchModulation() = default;

void GlobalPitchModulation::process(int n)
{
    m_outPort->setModulated(false);
    hxassert(m_inPortEg1->isConnected() == m_inPortEg2->isConnected());

    float* const out = m_outPort->getChannel(0);
    bool outIsSignal = false;

    // Each stage keeps the order of the sum as written: i1 eg1 + i2 eg2, then
    // j1 lfo1 + j2 lfo2 + that, then + add.
    if (m_inPortEg1->isConnected()) {
        ModulationLoops::Terms envelopes;
        addIfApplies(envelopes, m_inPortEg1, ModulationControl::bipolarIntensity(m_inPortEg1Intensity));
        addIfApplies(envelopes, m_inPortEg2, ModulationControl::bipolarIntensity(m_inPortEg2Intensity));
        addStage(out, outIsSignal, envelopes, n);
    }

    ModulationLoops::Terms lfos;
    addIfApplies(lfos, m_inPortLfo1, ModulationControl::bipolarIntensity(m_inPortLfo1Intensity));
    addIfApplies(lfos, m_inPortLfo2, ModulationControl::bipolarIntensity(m_inPortLfo2Intensity));
    addStage(out, outIsSignal, lfos, n);

    ModulationLoops::Terms additive;
    if (m_inPortAdd->isModulated()) {
        additive.add(ModulationLoops::plainSignal(m_inPortAdd->getChannel(0)));
    }
    addStage(out, outIsSignal, additive, n);

    m_outPort->setModulated(outIsSignal);
    scaleOutPort(n);
}

void GlobalPitchModulation::scaleOutPort(int n)
{
    if (!m_outPort->isModulated()) {
        return;
    }
    float* const out = m_outPort->getChannel(0);
    for (int k = 0; k < n; ++k) {
        out[k] = static_cast<float>(std::pow(2.0, boundedOctaves(out[k])));
    }
}

} // namespace hx
