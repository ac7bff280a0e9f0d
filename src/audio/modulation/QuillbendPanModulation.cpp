/*
 * Pans a stereo signal by a base pan plus the sum of the live modulation sources, turning the pan
 * into equal-power gains. QuillbendDispatch picks mod0 to mod4 by how many sources have a non-zero
 * intensity. mod0 either hands the input on unchanged at the centre or applies one constant gain
 * pair. mod1 to mod4 build summand terms, and modulate computes a pan and its gains for every
 * sample. setVolumeLeftRight makes the left gain grow as the pan falls, so positive pans favour
 * the right channel. The output's modulated flag is never written here.
 */
#include "audio/modulation/QuillbendPanModulation.h"

#include "audio/modulation/ModulationControl.h"
#include "audio/other/AudioMath.h"
#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

#include <cmath>

namespace hx {

namespace {

// A live input adds i * s to the pan: a source at 0 changes nothing.
void addSummand(ModulationLoops::Terms& terms, Port<float>* source, float intensity)
{
    // Offset -0 and subtract 0 leave i * s exactly as computed, so a zero intensity or sample adds
    // nothing.
    terms.add(ModulationLoops::summand(source->getChannel(0), intensity));
}

// The base pan is stored 0..1 with 0.5 as the centre and used as -1..1; a pan
// that is not a number stays in the centre.
float basePan(Port<float>* inPortPan)
{
    // For example, a stored 0.75 gives 2 * 0.75 - 1 = 0.5. saturate keeps a huge stored value from
    // overflowing to infinity.
    return ModulationLoops::saturate(2.0f * ModulationControl::normalisedValue(inPortPan, 0.5f) - 1.0f);
}

} // namespace

QuillbendPanModulation::QuillbendPanModulation(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortAudio(createInPort(2, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortMod()
    , m_inPortModIntensity()
    , m_inPortPan(nullptr)
    , m_outPort(nullptr)
{
    for (int k = 0; k < SOURCE_COUNT; ++k) {
        m_inPortMod[k] = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
        m_inPortModIntensity[k] = createInPort(1, 1);
    }
    m_inPortPan = createInPort(1, 1);
    m_outPort = createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES);
}

QuillbendPanModulation::~QuillbendPanModulation() = default;

float QuillbendPanModulation::getModulationIntensity(Port<float>* inPortMod, Port<float>* inPortModIntensity)
{
    // Unlike the cutoff and volume nodes, this one asserts that both ports of every input are
    // wired, including inputs that turn out not live.
    hxassert(inPortMod->isConnected());
    hxassert(inPortModIntensity->isConnected());
    if (!inPortMod->isModulated()) {
        return 0.0f;
    }
    return ModulationControl::bipolarIntensity(inPortModIntensity);
}

void QuillbendPanModulation::setVolumeLeftRight(float pan, float* left, float* right)
{
    // The test !(p >= 0) also catches NaN, sending it to p = 0 (full left). For example, pan 0.5
    // gives p = 0.75, left = sqrt(0.25) * sqrt2 ≈ 0.707 and right = sqrt(0.75) * sqrt2 ≈ 1.225,
    // whose squares add up to 0.5 + 1.5 = 2.
    float p = 0.5f * pan + 0.5f;
    if (!(p >= 0.0f)) {
        p = 0.0f;
    } else if (p > 1.0f) {
        p = 1.0f;
    }
    // Equal power: left^2 + right^2 = 2, both 1 at the centre.
    double const sqrt2 = static_cast<double>(m_audioMath->getSqrt2());
    *left = static_cast<float>(std::sqrt(static_cast<double>(1.0f - p)) * sqrt2);
    *right = static_cast<float>(std::sqrt(static_cast<double>(p)) * sqrt2);
}

void QuillbendPanModulation::mod0(long n)
{
    float const p = basePan(m_inPortPan);
    float* const outL = m_outPort->getChannel(0);
    float* const outR = m_outPort->getChannel(1);
    float const* const inL = m_inPortAudio->getChannel(0);
    float const* const inR = m_inPortAudio->getChannel(1);
    // At the centre the output is set from the input port and no sample loop runs. A pan of -0
    // also compares equal to 0 and takes this path.
    if (p == 0.0f) {
        m_outPort->setValue(m_inPortAudio);
        return;
    }
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    // The gains are computed once per block; the lambda hands the same pair back for every k.
    setVolumeLeftRight(p, &gainLeft, &gainRight);
    ModulationLoops::applyStereoGains(outL, outR, inL, inR, n, [=](long, float* left, float* right) {
        *left = gainLeft;
        *right = gainRight;
    });
}

void QuillbendPanModulation::process(int n)
{
    QuillbendDispatch::process(*this, m_inPortMod, m_inPortModIntensity, n);
}

void QuillbendPanModulation::mod1(Port<float>* source0, float intensity0, long n)
{
    modulate(QuillbendDispatch::terms(addSummand, {{source0, intensity0}}), n);
}

void QuillbendPanModulation::mod2(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1,
                                  long n)
{
    modulate(QuillbendDispatch::terms(addSummand, {{source0, intensity0}, {source1, intensity1}}), n);
}

void QuillbendPanModulation::mod3(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1,
                                  Port<float>* source2, float intensity2, long n)
{
    modulate(
        QuillbendDispatch::terms(addSummand, {{source0, intensity0}, {source1, intensity1}, {source2, intensity2}}), n);
}

void QuillbendPanModulation::mod4(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1,
                                  Port<float>* source2, float intensity2, Port<float>* source3, float intensity3,
                                  long n)
{
    modulate(
        QuillbendDispatch::terms(
            addSummand, {{source0, intensity0}, {source1, intensity1}, {source2, intensity2}, {source3, intensity3}}),
        n);
}

void QuillbendPanModulation::modulate(ModulationLoops::Terms const& terms, long n)
{
    // Read once per block; the per-sample sum adds onto this constant.
    float const base = basePan(m_inPortPan);
    float* const outL = m_outPort->getChannel(0);
    float* const outR = m_outPort->getChannel(1);
    float const* const inL = m_inPortAudio->getChannel(0);
    float const* const inR = m_inPortAudio->getChannel(1);
    // withCount instantiates the sample loop once per term count. For example, base 0 with one
    // source i = 1 and s = 0.5 gives pan 0.5 and the gains traced above, while a sum beyond ±1 is
    // clamped inside setVolumeLeftRight.
    ModulationLoops::withCount(terms, [&](auto const& summands) {
        ModulationLoops::applyStereoGains(outL, outR, inL, inR, n, [&](long k, float* left, float* right) {
            // The terms in input order, the base term last.
            setVolumeLeftRight(ModulationLoops::saturate(summands.sum(k) + base), left, right);
        });
    });
}

} // namespace hx
