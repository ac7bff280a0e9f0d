#include "audio/modulation/CutoffModulation.h"

#include "audio/modulation/ModulationControl.h"
#include "audio/modulation/ModulationLoops.h"
#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

namespace hx {

namespace {

long const MAX_VELOCITY = 127; // MIDI note-on velocity

// The factor a unipolar source s contributes: i * s + 1 - i for a positive
// intensity (s = 0 lowers the value by i), i * s + 1 for a negative one
// (s = 1 lowers it by -i).
ModulationLoops::Term envelopeFactor(Port<float>* source, float intensity)
{
    float const* const s = source->getChannel(0);
    return intensity > 0.0f ? ModulationLoops::unipolarFactor(s, intensity)
                            : ModulationLoops::bipolarFactor(s, intensity);
}

void addBipolar(ModulationLoops::Terms& factors, Port<float>* source, float l)
{
    if (l != 0.0f && source->isModulated()) {
        factors.add(ModulationLoops::bipolarFactor(source->getChannel(0), l));
    }
}

} // namespace

CutoffModulation::CutoffModulation(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortValue(createInPort(1, 1))
    , m_inPortVelocityIntensity(createInPort(1, 1))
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
    , m_velocityFactor(1.0f)
{
}

CutoffModulation::~CutoffModulation() = default;

void CutoffModulation::noteOn(long velocity)
{
    hxassert(m_inPortVelocityIntensity->isConnected());
    float const i = ModulationControl::bipolarIntensity(m_inPortVelocityIntensity);
    long const bounded = velocity < 0 ? 0 : (velocity > MAX_VELOCITY ? MAX_VELOCITY : velocity);
    float const v = static_cast<float>(bounded) / static_cast<float>(MAX_VELOCITY);
    // A positive intensity lowers soft notes, a negative one loud notes.
    m_velocityFactor = i > 0.0f ? i * (v - 1.0f) + 1.0f : i * v + 1.0f;
}

void CutoffModulation::initSignal(Port<float>* source, float intensity, long n)
{
    float* const out = m_outPort->getChannel(0);
    ModulationLoops::Terms factor;
    factor.add(envelopeFactor(source, intensity));
    ModulationLoops::multiplyInOrder(out, out, false, factor, n);
    m_outPort->setModulated(true);
}

void CutoffModulation::addSignal(Port<float>* source, float intensity, long n)
{
    float* const out = m_outPort->getChannel(0);
    ModulationLoops::Terms factor;
    factor.add(envelopeFactor(source, intensity));
    ModulationLoops::multiplyInOrder(out, out, true, factor, n);
}

void CutoffModulation::process(int n)
{
    float const e1 = ModulationControl::bipolarIntensity(m_inPortEg1Intensity);
    float const e2 = ModulationControl::bipolarIntensity(m_inPortEg2Intensity);
    bool const eg1 = m_inPortEg1->isModulated();
    bool const eg2 = m_inPortEg2->isModulated();
    float* const out = m_outPort->getChannel(0);

    m_outPort->setModulated(false);
    // A full positive intensity on a missing envelope is a factor 0: nothing
    // after it can lift the result.
    if ((e1 == 1.0f && !eg1) || (e2 == 1.0f && !eg2)) {
        out[0] = 0.0f;
        return;
    }

    out[0] = ModulationLoops::saturate(ModulationControl::normalisedValue(m_inPortValue, 0.0f) * m_velocityFactor);

    // Unipolar sources; a missing one counts as 0, which only a positive
    // intensity turns into a factor (1 - i).
    if (e1 != 0.0f) {
        if (eg1) {
            initSignal(m_inPortEg1, e1, n);
        } else if (e1 > 0.0f) {
            out[0] = ModulationLoops::saturate(out[0] * (1.0f - e1));
        }
    }
    if (e2 != 0.0f) {
        if (eg2) {
            if (m_outPort->isModulated()) {
                addSignal(m_inPortEg2, e2, n);
            } else {
                initSignal(m_inPortEg2, e2, n);
            }
        } else if (e2 > 0.0f) {
            float const factor = 1.0f - e2;
            if (m_outPort->isModulated()) {
                ModulationLoops::Terms constant;
                constant.add(ModulationLoops::held(ModulationLoops::plainSignal(&factor)));
                ModulationLoops::multiplyInOrder(out, out, true, constant, n);
            } else {
                out[0] = ModulationLoops::saturate(out[0] * factor);
            }
        }
    }

    // Bipolar sources: (f1 * f2) * o; then the multiplier: o * mult.
    bool wrote = false;
    ModulationLoops::Terms factors;
    addBipolar(factors, m_inPortLfo1, ModulationControl::bipolarIntensity(m_inPortLfo1Intensity));
    addBipolar(factors, m_inPortLfo2, ModulationControl::bipolarIntensity(m_inPortLfo2Intensity));
    if (factors.count() > 0) {
        ModulationLoops::multiplyByProduct(out, out, m_outPort->isModulated(), factors, n);
        m_outPort->setModulated(true);
        wrote = true;
    }
    if (m_inPortMult->isModulated()) {
        ModulationLoops::Terms mult;
        mult.add(ModulationLoops::plainSignal(m_inPortMult->getChannel(0)));
        ModulationLoops::multiplyByProduct(out, out, m_outPort->isModulated(), mult, n);
        m_outPort->setModulated(true);
        wrote = true;
    }
    // Only the bipolar factors and the multiplier can lift the value above
    // the base; a constant from the steps before is left as it is.
    if (wrote) {
        ModulationLoops::limitAbove(out, 1.0f, n);
    }
}

} // namespace hx
