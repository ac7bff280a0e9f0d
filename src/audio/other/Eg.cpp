#include "audio/other/Eg.h"

#include "audio/other/AudioMath.h"
#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

#include <algorithm>
#include <cmath>

namespace hx {

namespace {

// 2^-14, about -84.3 dB: below it the envelope counts as silent, and the
// release control sets the time a full-scale level takes to fall to it.
constexpr double kSilenceLevel = 1.0 / 16384.0;

// Longest stage we count: 2^30 samples, hours at any sample rate, far beyond
// the 24 s of a full release control, and room left for the release's +1.
constexpr int kMaxStageSamples = 1 << 30;

// Truncates a length in samples towards zero, bounded to 0..kMaxStageSamples
// so that no control value or level (NaN included) can overflow an int.
int toStageSamples(double samples)
{
    if (!(samples > 0.0)) {
        return 0;
    }
    if (samples >= static_cast<double>(kMaxStageSamples)) {
        return kMaxStageSamples;
    }
    return static_cast<int>(samples);
}

// Note offsets come from MIDI and hosts: a negative one means "now".
int toOffsetSamples(long delta)
{
    if (delta <= 0) {
        return 0;
    }
    return delta >= static_cast<long>(kMaxStageSamples) ? kMaxStageSamples : static_cast<int>(delta);
}

} // namespace

Eg::Eg(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortAttack(createInPort(1, 1))
    , m_inPortHold(createInPort(1, 1))
    , m_inPortDecay(createInPort(1, 1))
    , m_inPortSustain(createInPort(1, 1))
    , m_inPortRelease(createInPort(1, 1))
    , m_outPort(createOutPort(1, EngineConstants::SUB_BLOCK_FRAMES))
    , m_velocity(1.0f)
    , m_noteOnDelta(0)
    , m_noteOffDelta(0)
    , m_released(false)
    , m_stage(kStageFinished)
    , m_attackDelta(0.0)
    , m_decayDelta(0.0)
    , m_decayTarget(0.0)
    , m_releaseMultiplier(0.0)
    , m_attackSamples(0)
    , m_decaySamples(0)
    , m_holdSamples(0)
    , m_releaseSamples(0)
    , m_level(0.0)
    , m_samplesToRender(0)
    , m_writePosition(nullptr)
    , m_silenceLevel(kSilenceLevel)
{
}

Eg::~Eg() {}

void Eg::noteOn(float velocity, long delta)
{
    // NaN fails the comparison and lands at 0 with the negatives.
    m_velocity = velocity > 0.0f ? std::min(velocity, 1.0f) : 0.0f;
    m_stage = kStagePreAttack;
    m_released = false;
    m_noteOnDelta = toOffsetSamples(delta);
}

void Eg::noteOff(long delta)
{
    m_noteOffDelta = toOffsetSamples(delta);
    m_released = true;
    switch (m_stage) {
    case kStageAttack:
        applyNoteOff(m_attackSamples, true);
        break;
    case kStageHold:
        applyNoteOff(m_holdSamples, true);
        break;
    case kStageDecay:
        // The decay is never cut: the release starts where it ends at the earliest.
        applyNoteOff(m_decaySamples, false);
        break;
    default:
        break;
    }
}

void Eg::applyNoteOff(int& stageSamples, bool cutStage)
{
    if (m_noteOffDelta < stageSamples) {
        if (cutStage) {
            stageSamples = m_noteOffDelta;
        }
        m_noteOffDelta = 0;
    } else {
        m_noteOffDelta -= stageSamples;
    }
}

void Eg::consumeNoteOffDelta(int samples)
{
    // A note-off placed before its note-on releases the note as it starts.
    m_noteOffDelta = std::max(m_noteOffDelta - samples, 0);
}

void Eg::process(int samples)
{
    if (m_stage == kStageFinished) {
        m_outPort->setModulated(false);
        return;
    }
    if (m_stage == kStagePreAttack && samples <= m_noteOnDelta) {
        m_noteOnDelta -= samples;
        if (m_released) {
            consumeNoteOffDelta(samples);
        }
        m_outPort->setModulated(false);
        return;
    }

    m_samplesToRender = samples;
    m_writePosition = m_outPort->getChannel(0);
    switch (m_stage) {
    case kStagePreAttack:
        processPreAttack();
        break;
    case kStageAttack:
        processAttack();
        break;
    case kStageHold:
        processHold();
        break;
    case kStageDecay:
        processDecay();
        break;
    case kStageSustain:
        processSustain();
        break;
    default:
        processRelease();
        break;
    }
    m_outPort->setModulated(true);
}

void Eg::processFinished()
{
    m_stage = kStageFinished;
    if (m_writePosition != nullptr && m_samplesToRender > 0) {
        writeConstant(m_samplesToRender, 0.0f);
    }
}

void Eg::writeConstant(int count, float value)
{
    std::fill_n(m_writePosition, count, value);
    m_writePosition += count;
    m_samplesToRender -= count;
}

template <typename Advance>
bool Eg::renderStage(int& stageSamples, Advance advance)
{
    bool const stageEnds = stageSamples <= m_samplesToRender;
    int const count = stageEnds ? stageSamples : m_samplesToRender;
    double level = m_level;
    float* const out = m_writePosition;
    for (int i = 0; i < count; ++i) {
        out[i] = static_cast<float>(level);
        level = advance(level);
    }
    m_level = level;
    m_writePosition += count;
    m_samplesToRender -= count;
    stageSamples -= count;
    return stageEnds;
}

namespace {

double holdLevel(double level)
{
    return level;
}

} // namespace

void Eg::processPreAttack()
{
    // process() only gets here when the note starts inside this block.
    writeConstant(m_noteOnDelta, 0.0f);
    if (m_released) {
        consumeNoteOffDelta(m_noteOnDelta);
    }
    m_noteOnDelta = 0;
    processAttack();
}

void Eg::processAttack()
{
    if (m_stage != kStageAttack) {
        double const t = m_inPortAttack->getValue();
        double const samplerate = getAudioMath()->getSamplerate();
        int const length = toStageSamples(2.0 * t * t * samplerate);
        // N samples of delta, 2 delta ... N delta; the level after them is the velocity.
        m_attackDelta = static_cast<double>(m_velocity / static_cast<float>(length + 1));
        m_level = m_attackDelta;
        m_attackSamples = length;
        if (m_released) {
            applyNoteOff(m_attackSamples, true);
        }
        m_stage = kStageAttack;
    }
    double const delta = m_attackDelta;
    if (renderStage(m_attackSamples, [delta](double level) { return level + delta; })) {
        processHold();
    }
}

void Eg::processHold()
{
    if (m_stage != kStageHold) {
        double const h = m_inPortHold->getValue();
        double const samplerate = getAudioMath()->getSamplerate();
        m_holdSamples = toStageSamples(2.0 * h * h * samplerate);
        if (m_released) {
            applyNoteOff(m_holdSamples, true);
        }
        m_stage = kStageHold;
    }
    if (renderStage(m_holdSamples, holdLevel)) {
        processDecay();
    }
}

void Eg::processDecay()
{
    if (m_stage != kStageDecay) {
        float s = m_inPortSustain->getValue();
        // A sustain below 0 (or NaN) would ask for a slope steeper than the
        // decay allows; 0 is the lowest level the envelope can sustain anyway.
        if (!(s >= 0.0f)) {
            s = 0.0f;
        }
        if (s == 1.0f) {
            processSustain();
            return;
        }
        float const target = s * m_velocity;
        if (target > m_level) {
            // Released during the attack below the target, or a sustain above 1.
            processRelease();
            return;
        }
        if (s > 1.0f || target == m_level) {
            // Nothing to decay: the level already is the target (a velocity of
            // 0, for one), or lies above it only by the attack's rounding.
            processSustain();
            return;
        }
        double const d = m_inPortDecay->getValue();
        double const samplerate = getAudioMath()->getSamplerate();
        int const slopeSamples = toStageSamples(2.0 * d * d * samplerate) + 1;
        // The slope that takes a full-scale level of 1 down to s in slopeSamples.
        m_decayDelta = static_cast<double>((s - 1.0f) / static_cast<float>(slopeSamples));
        m_decaySamples = toStageSamples((target - m_level) / m_decayDelta);
        if (m_decaySamples == 0) {
            m_decaySamples = 1;
            m_decayDelta = target - m_level;
        }
        hxassert(m_decayDelta < 0.f);
        hxassert(m_decayDelta >= -1.f);
        if (m_released) {
            applyNoteOff(m_decaySamples, false);
        }
        m_decayTarget = target;
        m_stage = kStageDecay;
    }
    double const delta = m_decayDelta;
    if (renderStage(m_decaySamples, [delta](double level) { return level + delta; })) {
        // The count is truncated (and the single-precision step may make it
        // one short of an exact quotient), so the decay can stop up to a step
        // above its target. A target below silence is where the envelope has
        // to end: the level is snapped to it, or a leftover step (1/221 of
        // full scale for the shortest decays) would be held until note-off.
        // Audible targets keep the level the steps reached.
        if (m_decayTarget < m_silenceLevel) {
            m_level = m_decayTarget;
        }
        processSustain();
    }
}

void Eg::processSustain()
{
    if (m_stage != kStageSustain) {
        if (m_silenceLevel > m_level) {
            processFinished();
            return;
        }
        m_stage = kStageSustain;
    }
    if (!m_released) {
        writeConstant(m_samplesToRender, static_cast<float>(m_level));
        return;
    }
    if (renderStage(m_noteOffDelta, holdLevel)) {
        processRelease();
    }
}

void Eg::processRelease()
{
    if (m_stage != kStageRelease) {
        // A release from below silence (a tiny or zero level) has nothing to
        // do, and its length formula would go negative or infinite.
        if (m_silenceLevel > m_level) {
            processFinished();
            return;
        }
        double const r = m_inPortRelease->getValue();
        double const samplerate = getAudioMath()->getSamplerate();
        int const length = toStageSamples(24.0 * r * r * samplerate);
        // Falls by 2^-14 in `length` samples from full scale; a length of 0
        // gives 0, a single sample at the current level.
        m_releaseMultiplier =
            length == 0 ? 0.0 : std::pow(kSilenceLevel, static_cast<double>(1.0f / static_cast<float>(length)));
        m_releaseSamples = toStageSamples(std::log(m_silenceLevel / m_level) / std::log(m_releaseMultiplier)) + 1;
        m_stage = kStageRelease;
    }
    double const multiplier = m_releaseMultiplier;
    if (renderStage(m_releaseSamples, [multiplier](double level) { return level * multiplier; })) {
        processFinished();
    }
}

} // namespace hx
