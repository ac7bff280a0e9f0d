#include "audio/modulation/PanModulation.h"

#include "audio/other/AudioMath.h"
#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

#include <cmath>

namespace hx {

namespace {
// Compiled into each instruction set's copy of the pass below.
#define HX_PAN_INLINE __attribute__((always_inline)) inline

const int kBlockFrames = EngineConstants::SUB_BLOCK_FRAMES;
// Frames the loops handle per vector step; kBlockFrames is a multiple.
const int kVectorFrames = 8;

// out[i] = gain[i] * in[i]. Each group of frames is read whole before any of
// it is written, so `out` may be `in` itself and the group still vectorises.
HX_PAN_INLINE void scaleByGains(float const* gain, float const* in, float* out, int samples)
{
    int i = 0;
    for (; i + kVectorFrames <= samples; i += kVectorFrames) {
        float scaled[kVectorFrames];
        for (int k = 0; k < kVectorFrames; ++k) {
            scaled[k] = gain[i + k] * in[i + k];
        }
        for (int k = 0; k < kVectorFrames; ++k) {
            out[i + k] = scaled[k];
        }
    }
    for (; i < samples; ++i) {
        out[i] = gain[i] * in[i];
    }
}

// The gains from the modulation and the scaling of both channels.
HX_PAN_INLINE void panPass(float const* mod, double sqrt2, float const* inLeft, float const* inRight, float* outLeft,
                           float* outRight, int samples)
{
    // Three passes. The first two write only local arrays, so they vectorise
    // without alias checks; they run over whole vectors, the few extra
    // values coming from the rest of the control buffer (kBlockFrames long)
    // and never used. The clamp has a pass of its own: fused with the square
    // roots, the compiler specialises the clamped ends into branches and the
    // loop no longer vectorises. The last pass scales the channels.
    float gainLeft[kBlockFrames];
    float gainRight[kBlockFrames];
    int const vectorSamples = (samples + kVectorFrames - 1) & ~(kVectorFrames - 1);
    for (int i = 0; i < vectorSamples; ++i) {
        // p = (m + 1) / 2 clamped to 0..1; a NaN passes through as NaN.
        float p = mod[i] * 0.5f + 0.5f;
        p = p < 0.0f ? 0.0f : p;
        p = p > 1.0f ? 1.0f : p;
        gainLeft[i] = p;
    }
    for (int i = 0; i < vectorSamples; ++i) {
        float const p = gainLeft[i];
        gainLeft[i] = static_cast<float>(std::sqrt(static_cast<double>(p)) * sqrt2);
        gainRight[i] = static_cast<float>(std::sqrt(static_cast<double>(1.0f - p)) * sqrt2);
    }
    scaleByGains(gainLeft, inLeft, outLeft, samples);
    scaleByGains(gainRight, inRight, outRight, samples);
}

typedef void (*PanPass)(float const* mod, double sqrt2, float const* inLeft, float const* inRight, float* outLeft,
                        float* outRight, int samples);

void panPassPortable(float const* mod, double sqrt2, float const* inLeft, float const* inRight, float* outLeft,
                     float* outRight, int samples)
{
    panPass(mod, sqrt2, inLeft, inRight, outLeft, outRight, samples);
}

// On x86 processors that have AVX2 the same pass runs on wider vectors: each
// lane still does the one IEEE operation of the scalar code (the build does
// not contract), so the output bits are the same.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx2"))) void panPassAvx2(float const* mod, double sqrt2, float const* inLeft,
                                                 float const* inRight, float* outLeft, float* outRight, int samples)
{
    panPass(mod, sqrt2, inLeft, inRight, outLeft, outRight, samples);
}

PanPass choosePanPass()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 ? &panPassAvx2 : &panPassPortable;
}
#else
PanPass choosePanPass()
{
    return &panPassPortable;
}
#endif

// Picked once, when the library is loaded.
PanPass const s_panPass = choosePanPass();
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
    processBuffers(m_inPortAudio->getChannel(0), m_inPortAudio->getChannel(1), m_outPort->getChannel(0),
                   m_outPort->getChannel(1), samples);
}

void PanModulation::processBuffers(float const* inLeft, float const* inRight, float* outLeft, float* outRight,
                                   int samples)
{
    hxassert(m_inPortMod->isConnected());
    hxassert(m_inPortMod->isModulated());
    hxassert(samples >= 0 && samples <= m_inPortMod->getChannelSize());

    s_panPass(m_inPortMod->getChannel(0), static_cast<double>(getAudioMath()->getSqrt2()), inLeft, inRight, outLeft,
              outRight, samples);
}

} // namespace hx
