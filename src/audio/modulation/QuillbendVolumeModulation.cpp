/*
 * Scales both channels of a stereo signal by one gain built from a base volume and up to four live
 * modulation factors. process goes through QuillbendDispatch, which keeps the inputs whose
 * unipolar intensity is non-zero and calls mod0 to mod4 accordingly. mod0 uses the constant gain 2
 * * volume and passes the input on untouched when that gain is exactly 1. mod1 to mod4 build
 * bipolar factor terms and share modulate, which recomputes the gain per sample as the product of
 * the factors, times 2, times the volume. Both channels always get the same gain.
 */
#include "audio/modulation/QuillbendVolumeModulation.h"

#include "audio/modulation/ModulationControl.h"
#include "shared/EngineConstants.h"

namespace hx {

namespace {

// A live input enters as the factor (i * s + 1), i in 0..1 as stored.
void addFactor(ModulationLoops::Terms& terms, Port<float>* source, float intensity)
{
    // For example, i = 0.5 with s = -1 gives 0.5 (half the gain), and with s = 1 gives 1.5.
    terms.add(ModulationLoops::bipolarFactor(source->getChannel(0), intensity));
}

// The base volume is stored 0..1 with 0.5 as unity gain. A volume that is
// not a number plays silence rather than spreading NaN.
float volume(Port<float>* inPortVolume)
{
    return ModulationControl::normalisedValue(inPortVolume, 0.0f);
}

} // namespace

// Volume and intensities are one-value ports; the audio, the sources and the output have
// SUB_BLOCK_FRAMES samples per channel.
QuillbendVolumeModulation::QuillbendVolumeModulation(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortAudio(createInPort(2, EngineConstants::SUB_BLOCK_FRAMES))
    , m_inPortMod()
    , m_inPortModIntensity()
    , m_inPortVolume(nullptr)
    , m_outPort(nullptr)
{
    for (int k = 0; k < SOURCE_COUNT; ++k) {
        m_inPortMod[k] = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
        m_inPortModIntensity[k] = createInPort(1, 1);
    }
    m_inPortVolume = createInPort(1, 1);
    m_outPort = createOutPort(2, EngineConstants::SUB_BLOCK_FRAMES);
}

QuillbendVolumeModulation::~QuillbendVolumeModulation() = default;

float QuillbendVolumeModulation::getModulationIntensity(Port<float>* inPortMod, Port<float>* inPortModIntensity)
{
    // A source without a per-sample signal returns 0, so QuillbendDispatch leaves it out.
    if (!inPortMod->isModulated()) {
        return 0.0f;
    }
    return ModulationControl::unipolarIntensity(inPortModIntensity);
}

void QuillbendVolumeModulation::mod0(long n)
{
    // The factor 2 maps the stored 0.5 to unity gain: 2 * 0.5 = 1. saturate caps an overflowing
    // product at the largest float.
    float const g = ModulationLoops::saturate(2.0f * volume(m_inPortVolume));
    float* const outL = m_outPort->getChannel(0);
    float* const outR = m_outPort->getChannel(1);
    float const* const inL = m_inPortAudio->getChannel(0);
    float const* const inR = m_inPortAudio->getChannel(1);
    // At unity gain the output is set from the input port and no sample loop runs.
    if (g == 1.0f) {
        m_outPort->setValue(m_inPortAudio);
        return;
    }
    // One constant gain serves both channels and every sample.
    ModulationLoops::applyStereoGains(outL, outR, inL, inR, n, [g](long, float* left, float* right) {
        *left = g;
        *right = g;
    });
}

void QuillbendVolumeModulation::process(int n)
{
    QuillbendDispatch::process(*this, m_inPortMod, m_inPortModIntensity, n);
}

void QuillbendVolumeModulation::mod1(Port<float>* source0, float intensity0, long n)
{
    modulate(QuillbendDispatch::terms(addFactor, {{source0, intensity0}}), n);
}

void QuillbendVolumeModulation::mod2(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1,
                                     long n)
{
    modulate(QuillbendDispatch::terms(addFactor, {{source0, intensity0}, {source1, intensity1}}), n);
}

void QuillbendVolumeModulation::mod3(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1,
                                     Port<float>* source2, float intensity2, long n)
{
    modulate(QuillbendDispatch::terms(addFactor, {{source0, intensity0}, {source1, intensity1}, {source2, intensity2}}),
             n);
}

void QuillbendVolumeModulation::mod4(Port<float>* source0, float intensity0, Port<float>* source1, float intensity1,
                                     Port<float>* source2, float intensity2, Port<float>* source3, float intensity3,
                                     long n)
{
    modulate(
        QuillbendDispatch::terms(
            addFactor, {{source0, intensity0}, {source1, intensity1}, {source2, intensity2}, {source3, intensity3}}),
        n);
}

void QuillbendVolumeModulation::modulate(ModulationLoops::Terms const& terms, long n)
{
    // The volume is read once per block, so only the factors vary from sample to sample.
    float const v = volume(m_inPortVolume);
    float* const outL = m_outPort->getChannel(0);
    float* const outR = m_outPort->getChannel(1);
    float const* const inL = m_inPortAudio->getChannel(0);
    float const* const inR = m_inPortAudio->getChannel(1);
    ModulationLoops::withCount(terms, [&](auto const& factors) {
        // Each step is saturated in turn. For example, v = 0.25 with one factor i = 1 and s = 0.5
        // gives product 1.5, then 1.5 * 2 = 3, then 3 * 0.25 = 0.75.
        ModulationLoops::applyStereoGains(outL, outR, inL, inR, n, [&](long k, float* left, float* right) {
            // g = ((f0 * f1 ...) * 2) * volume
            float const g = ModulationLoops::saturate(ModulationLoops::saturate(factors.product(k) * 2.0f) * v);
            *left = g;
            *right = g;
        });
    });
}

} // namespace hx
