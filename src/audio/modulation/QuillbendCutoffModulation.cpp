/*
 * Multiplies a normalised control value, per sample, by one factor for each modulation source that
 * is live. process hands the node's four inputs to QuillbendDispatch, which asks
 * getModulationIntensity for each one and then calls mod0 when none is live, or mod1 to mod4 with
 * the live sources in input order. Those routines build bipolar factor terms and share modulate,
 * which writes a per-sample signal capped at 1 and sets the modulated flag. mod0 instead writes
 * the base as one constant and clears the flag.
 */
#include "audio/modulation/QuillbendCutoffModulation.h"

#include "audio/modulation/ModulationControl.h"
#include "shared/EngineConstants.h"

namespace hx {

namespace {

// A live input enters as the factor (i * s + 1): a source at 0 changes nothing.
void addFactor(ModulationLoops::Terms& terms, Port<float>* source, float intensity)
{
    // The term reads channel 0 of the source with step 1, one sample per k. For example, i = 0.5
    // with s = -1 gives 0.5 * -1 + 1 = 0.5, halving the base, while s = 1 gives 1.5.
    terms.add(ModulationLoops::bipolarFactor(source->getChannel(0), intensity));
}

} // namespace

// The base value and each intensity are one-value ports, read as constants per block. The sources
// and the output carry SUB_BLOCK_FRAMES samples.
QuillbendCutoffModulation::QuillbendCutoffModulation(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortValue(createInPort(1, 1))
    , m_inPortMod()
    , m_inPortModIntensity()
    , m_outPort(nullptr)
{
    // Each of the SOURCE_COUNT inputs gets a per-sample signal port paired with a one-value
    // intensity port at the same index.
    for (int k = 0; k < SOURCE_COUNT; ++k) {
        m_inPortMod[k] = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
        m_inPortModIntensity[k] = createInPort(1, 1);
    }
    m_outPort = createOutPort(1, EngineConstants::SUB_BLOCK_FRAMES);
}

QuillbendCutoffModulation::~QuillbendCutoffModulation() = default;

// A return of 0 makes QuillbendDispatch treat the source as not live. That also happens when the
// stored intensity v is 0.5, since 2 * 0.5 - 1 = 0.
float QuillbendCutoffModulation::getModulationIntensity(Port<float>* inPortMod, Port<float>* inPortModIntensity)
{
    if (!inPortMod->isModulated()) {
        return 0.0f;
    }
    return ModulationControl::bipolarIntensity(inPortModIntensity);
}

// n goes unused because setValue writes one constant, not a block of samples. No cap at 1 is
// applied on this path.
void QuillbendCutoffModulation::mod0(long n)
{
    (void)n;
    m_outPort->setValue(ModulationControl::normalisedValue(m_inPortValue, 0.0f));
    m_outPort->setModulated(false);
}

void QuillbendCutoffModulation::process(int n)
{
    QuillbendDispatch::process(*this, m_inPortMod, m_inPortModIntensity, n);
}

void QuillbendCutoffModulation::mod1(Port<float>* source0, float intensity0, long n)
{
    modulate(QuillbendDispatch::terms(addFactor, {{source0, intensity0}}), n);
}

void QuillbendCutoffModulation::mod2(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1,
                                     long n)
{
    modulate(QuillbendDispatch::terms(addFactor, {{source0, intensity0}, {source1, intensity1}}), n);
}

void QuillbendCutoffModulation::mod3(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1,
                                     Port<float>* source2, float intensity2, long n)
{
    modulate(QuillbendDispatch::terms(addFactor, {{source0, intensity0}, {source1, intensity1}, {source2, intensity2}}),
             n);
}

void QuillbendCutoffModulation::mod4(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1,
                                     Port<float>* source2, float intensity2, Port<float>* source3, float intensity3,
                                     long n)
{
    modulate(
        QuillbendDispatch::terms(
            addFactor, {{source0, intensity0}, {source1, intensity1}, {source2, intensity2}, {source3, intensity3}}),
        n);
}

// The base is read once per block and passed with baseIsSignal false, so base[0] serves every k.
// For example, base 0.6 with one factor i = 1 and s = 1 gives 0.6 * 2 = 1.2, capped to 1; with s =
// -1 it gives 0.
void QuillbendCutoffModulation::modulate(ModulationLoops::Terms const& terms, long n)
{
    float const base = ModulationControl::normalisedValue(m_inPortValue, 0.0f);
    float* const out = m_outPort->getChannel(0);
    // ((base * f0) * f1) ...: the first factor multiplies the base first.
    ModulationLoops::multiplyInOrder(out, &base, false, terms, n);
    // Each factor reaches 2 at most, so the product is bounded above.
    ModulationLoops::limitAbove(out, 1.0f, n);
    // Cleared again by mod0 whenever no source is live in a later block.
    m_outPort->setModulated(true);
}

} // namespace hx
