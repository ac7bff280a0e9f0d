/*
 * Scales one audio signal through a fixed chain of stages. The two envelope factors are applied
 * first, in turn, then the product of the LFO factors that apply, then the multiplier signal, the
 * last two in place on the output buffer. Intensities are read once per block through
 * ModulationControl. The helpers below add a factor to a Terms list only when it can change the
 * result. The output's modulated flag is set only after every stage has written, and is cleared on
 * each early exit.
 */
#include "audio/modulation/VolumeModulation.h"

#include "audio/modulation/ModulationControl.h"
#include "audio/modulation/ModulationLoops.h"
#include "shared/EngineConstants.h"

namespace hx {

namespace {

// A zero with static storage, passed by address to held() as the value of a missing envelope in
// every sample.
float const MISSING_SOURCE = 0.0f;

// A unipolar source with intensity a adds the factor (a * e + 1 - a); a
// missing one counts as e = 0 in every sample, the constant 1 - a.
void addUnipolar(ModulationLoops::Terms& factors, Port<float>* source, float a)
{
    // An intensity of 0 makes the factor 1 whatever the source does, so no term is added.
    if (a == 0.0f) {
        return;
    }
    if (source->isModulated()) {
        factors.add(ModulationLoops::unipolarFactor(source->getChannel(0), a));
    } else {
        // Example: a = 0.25 with no envelope gives the constant factor 0.25 * 0 + 1 - 0.25 = 0.75,
        // a fixed cut rather than unity.
        factors.add(ModulationLoops::held(ModulationLoops::unipolarFactor(&MISSING_SOURCE, a)));
    }
}

void addBipolar(ModulationLoops::Terms& factors, Port<float>* source, float l)
{
    // Unlike the unipolar case, a missing LFO adds no factor at all, so it leaves the level
    // untouched.
    if (l != 0.0f && source->isModulated()) {
        factors.add(ModulationLoops::bipolarFactor(source->getChannel(0), l));
    }
}

} // namespace

VolumeModulation::VolumeModulation(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortAudio(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortEg1(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortEg1Intensity(createInPort(1, 1))
    , m_inPortEg2(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortEg2Intensity(createInPort(1, 1))
    , m_inPortLfo1(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortLfo1Intensity(createInPort(1, 1))
    , m_inPortLfo2(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortLfo2Intensity(createInPort(1, 1))
    , m_inPortMult(createInPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_outPort(createOutPort(1, EngineConstants::SUB_BLOCK_FRAMES))
{
}

VolumeModulation::~VolumeModulation() = default;

void VolumeModulation::process(int n)
{
    // No audio input: nothing is written, and the output buffer keeps whatever samples it held.
    if (!m_inPortAudio->isModulated()) {
        m_outPort->setModulated(false);
        return;
    }
    float const a = ModulationControl::unipolarIntensity(m_inPortEg1Intensity);
    float const b = ModulationControl::unipolarIntensity(m_inPortEg2Intensity);
    // A full intensity on a missing envelope gives the factor 1 - 1 = 0 in every sample, so the
    // output would be silence; the node reports no signal instead of writing zeros.
    if ((a == 1.0f && !m_inPortEg1->isModulated()) || (b == 1.0f && !m_inPortEg2->isModulated())) {
        m_outPort->setModulated(false);
        return;
    }

    float* const out = m_outPort->getChannel(0);
    float const* const audio = m_inPortAudio->getChannel(0);

    // With both envelope intensities at 0, setValue passes the input on without an envelope
    // factor, and the stages below then work on out.
    if (a == 0.0f && b == 0.0f) {
        m_outPort->setValue(m_inPortAudio);
    } else {
        // (fa * x) * fb: the input times the first factor, then the second.
        ModulationLoops::Terms envelopes;
        addUnipolar(envelopes, m_inPortEg1, a);
        addUnipolar(envelopes, m_inPortEg2, b);
        ModulationLoops::multiplyInOrder(out, audio, true, envelopes, n);
    }

    // output *= (f1 * f2), then output *= mult.
    ModulationLoops::Terms factors;
    addBipolar(factors, m_inPortLfo1, ModulationControl::bipolarIntensity(m_inPortLfo1Intensity));
    addBipolar(factors, m_inPortLfo2, ModulationControl::bipolarIntensity(m_inPortLfo2Intensity));
    // Skipped when no LFO applies, which leaves out as the envelope stage wrote it.
    if (factors.count() > 0) {
        ModulationLoops::multiplyByProduct(out, out, true, factors, n);
    }
    // The multiplier is used as a plain signal with no intensity; without a signal on the port, no
    // factor is applied.
    if (m_inPortMult->isModulated()) {
        ModulationLoops::Terms mult;
        mult.add(ModulationLoops::plainSignal(m_inPortMult->getChannel(0)));
        ModulationLoops::multiplyByProduct(out, out, true, mult, n);
    }
    m_outPort->setModulated(true);
}

} // namespace hx
