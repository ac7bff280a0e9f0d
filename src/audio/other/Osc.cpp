#include "audio/other/Osc.h"

#include "audio/other/AudioMath.h"
#include "audio/other/OscNoteValues.h"
#include "shared/EngineConstants.h"
#include "shared/HxAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hx {

namespace {

const int kTypeBeat = 0;
const int kTypeFixed = 1;
const int kTypeNote = 2;
const int kInterpolationModeMax = 4;
const float kDefaultTempoInBpm = 120.0f;
// Lower speed bound of octave 0, 44100 / 8192 Hz (slower speeds read octave 0
// too; octave o starts above 2^o times it): at 44.1 kHz the speed at which
// octave 0's table is read one sample per output sample.
const float kOctaveBaseSpeedInHz = 5.38330078125f;
// "Beat": a quarter note is 16 sixty-fourths and a minute 60 s, so
// hz = tempo * 16 / (60 u) = tempo / (u * 3.75).
const double kSixtyFourthsPerMinuteFactor = 3.75;
// "Fixed": v = 0..1 spans 18 octaves up from the lowest speed.
const float kFixedSpeedOctaves = 18.0f;
const float kNoteTransposeSemitones = 36.0f;
const int kNoteMax = AudioMath::NOTE_COUNT - 1;
// The fine input detunes by a twelfth of an octave either way.
const double kFineOctaves = 6.0;

// Truncates a control value to an index in 0..max; NaN counts as 0.
int boundedIndex(float value, int max)
{
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= static_cast<float>(max)) {
        return max;
    }
    return static_cast<int>(value);
}

double boundSpeedInHz(double hz)
{
    if (!std::isfinite(hz) || hz < 0.0) {
        return 0.0;
    }
    if (hz > Osc::MAX_SPEED_IN_HZ) {
        return Osc::MAX_SPEED_IN_HZ;
    }
    return hz;
}

// Brings a non-negative position below the table end. fmod is exact, and so
// is every subtraction of a power-of-two length, so the result is the one a
// subtraction loop gives, without a loop whose length the step would set.
inline double wrapBelow(double position, double size)
{
    if (position >= size) {
        position -= size;
        if (position >= size) {
            position = std::fmod(position, size);
        }
    }
    return position;
}

// Brings a read position into 0 <= r < size from either side.
inline double wrapIntoTable(double r, double size)
{
    if (r < 0.0) {
        r += size;
        if (r < 0.0) {
            r = std::fmod(r, size) + size;
        }
        // A position a hair below 0 plus one length rounds to the length
        // itself: that is phase 0, not an index past the table.
        if (r >= size) {
            r = 0.0;
        }
        return r;
    }
    return wrapBelow(r, size);
}

// Linear (Kind 1) or cubic (Kind 2) reading of one octave at index + f.
// The neighbours, including the wrap from the last index to 0, are built into
// the D tables, so only `index` is read.
template <int Kind>
inline double interpolate(float const* t, float const* d0, float const* d1, float const* d2, float const* d3, int index,
                          double f)
{
    if constexpr (Kind == 1) {
        (void)d1;
        (void)d2;
        (void)d3;
        return static_cast<double>(t[index]) + f * static_cast<double>(d0[index]);
    } else {
        (void)d0;
        return ((static_cast<double>(d1[index]) * f + static_cast<double>(d2[index])) * f +
                static_cast<double>(d3[index])) *
                   f +
               static_cast<double>(t[index]);
    }
}

} // namespace

Osc::Osc(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_inPortEnabled(nullptr)
    , m_inPortType(nullptr)
    , m_inPortWave()
    , m_inPortWaveD0()
    , m_inPortWaveD1()
    , m_inPortWaveD2()
    , m_inPortWaveD3()
    , m_inPortInterpolation(nullptr)
    , m_inPortTempo(nullptr)
    , m_inPortLoopLength(nullptr)
    , m_inPortPpqPos(nullptr)
    , m_inPortAllowSync(nullptr)
    , m_inPortSpeed(nullptr)
    , m_inPortTranspose(nullptr)
    , m_inPortFine(nullptr)
    , m_inPortPitchModulation(nullptr)
    , m_inPortPositionModulation(nullptr)
    , m_outPort(nullptr)
    , m_startDelay(0)
    , m_outPointer(nullptr)
    , m_note(0)
    , m_positionWave(0.0)
    , m_oktave(0)
    , m_positionModulationDepth(10.0)
    , m_lastValidTempoInBpm(kDefaultTempoInBpm)
    , m_lastOutput(0.0f)
{
    m_inPortType = createInPort(1, 1);
    m_inPortEnabled = createInPort(1, 1);
    for (int o = 0; o < EngineConstants::WAVE_OCTAVES_COUNT; ++o) {
        int const length = EngineConstants::TABLE_LENGTH / getAudioMath()->getPow2(o);
        m_inPortWave[o] = createInPort(1, length);
        m_inPortWaveD0[o] = createInPort(1, length);
        m_inPortWaveD1[o] = createInPort(1, length);
        m_inPortWaveD2[o] = createInPort(1, length);
        m_inPortWaveD3[o] = createInPort(1, length);
    }
    m_inPortInterpolation = createInPort(1, 1);
    m_inPortTempo = createInPort(1, 1);
    m_inPortLoopLength = createInPort(1, 1);
    m_inPortPpqPos = createInPort(1, 1);
    m_inPortAllowSync = createInPort(1, 1);
    m_inPortSpeed = createInPort(1, 1);
    m_inPortTranspose = createInPort(1, 1);
    m_inPortFine = createInPort(1, 1);
    m_inPortPitchModulation = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
    m_inPortPositionModulation = createInPort(1, EngineConstants::SUB_BLOCK_FRAMES);
    m_outPort = createOutPort(1, EngineConstants::SUB_BLOCK_FRAMES);
}

Osc::~Osc() = default;

void Osc::process(int samples)
{
    hxassert(samples >= 0 && samples <= m_outPort->getChannelSize());

    if (m_startDelay >= samples) {
        m_startDelay -= samples;
        m_outPort->setModulated(false);
        return;
    }

    int const enabled = static_cast<int>(m_inPortEnabled->getValue());
    if (enabled == 0) {
        m_startDelay = 0;
        m_outPort->setModulated(false);
        return;
    }
    if (enabled == 1) {
        m_outPointer = m_outPort->getChannel(0);
        int const delay = m_startDelay;
        for (int i = 0; i < delay; ++i) {
            *m_outPointer++ = 0.0f;
        }
        processWave(samples - delay, delay);
        m_lastOutput = m_outPort->getChannel(0)[samples - 1];
        m_startDelay = 0;
        m_outPort->setModulated(true);
        return;
    }
    hxassert(false);
}

void Osc::hold(int samples)
{
    hxassert(samples >= 0 && samples <= m_outPort->getChannelSize());
    if (static_cast<int>(m_inPortEnabled->getValue()) == 0 || m_startDelay > 0) {
        m_outPort->setModulated(false);
        return;
    }
    float* const out = m_outPort->getChannel(0);
    std::fill(out, out + samples, m_lastOutput);
    m_outPort->setModulated(true);
}

void Osc::processWave(long samples, int offset)
{
    double hz = 0.0;
    switch (boundedIndex(m_inPortType->getValue(), kTypeNote)) {
    case kTypeBeat:
        hz = getSpeedInHzForOscTypeBeat();
        break;
    case kTypeFixed:
        hz = getSpeedInHzForOscTypeFixed();
        break;
    case kTypeNote:
        hz = getSpeedInHzForOscTypeNote();
        break;
    default:
        hxassert(false);
    }

    int const oktave = getOktave(hz);
    hxassert(oktave < EngineConstants::WAVE_OCTAVES_COUNT);

    // Keep the phase as the same fraction of a period in the new table. A
    // position the synchronisation has just set is already in the new
    // octave's units (it sets m_oktave too), so it is not rescaled again.
    while (oktave > m_oktave) {
        ++m_oktave;
        m_positionWave *= 0.5;
    }
    while (oktave < m_oktave) {
        --m_oktave;
        m_positionWave *= 2.0;
    }

    AudioMath const* audioMath = getAudioMath();
    WaveReading reading;
    reading.waveSize = m_inPortWave[oktave]->getChannelSize();
    // hz * L / sample rate: table samples per output sample.
    reading.inc = hz / audioMath->getPow2(oktave) * audioMath->getWaveSizeDivSamplerate();
    m_positionWave = wrapBelow(m_positionWave, reading.waveSize);

    int mode = boundedIndex(m_inPortInterpolation->getValue(), kInterpolationModeMax);
    if (oktave == EngineConstants::WAVE_OCTAVES_COUNT - 1 && mode > 2) {
        // No octave above the last to blend with.
        mode -= 2;
    }

    reading.current = getOctaveTables(oktave);
    reading.next = reading.current;
    reading.weightCurrent = 1.0;
    reading.weightNext = 0.0;
    if (mode > 2) {
        reading.next = getOctaveTables(oktave + 1);
        // 2^o * 44100/8192 is octave o's lower speed bound: across the octave
        // the weight of its own table falls from 1 to 0 and the next octave
        // takes over. 44100 whatever the sample rate; below octave 0's lower
        // bound the weights leave 0..1 and are used as they are.
        reading.weightCurrent =
            2.0 - hz / (audioMath->getPow2(oktave) * 44100.0 * (1.0 / EngineConstants::TABLE_LENGTH));
        reading.weightNext = 1.0 - reading.weightCurrent;
    }

    bool const pitchModulated = m_inPortPitchModulation->isConnected() && m_inPortPitchModulation->isModulated();
    bool const positionModulated =
        m_inPortPositionModulation->isConnected() && m_inPortPositionModulation->isModulated();
    reading.pitchModulation = pitchModulated ? m_inPortPitchModulation->getChannel(0) + offset : nullptr;
    reading.positionModulation = positionModulated ? m_inPortPositionModulation->getChannel(0) + offset : nullptr;

    if (pitchModulated) {
        if (positionModulated) {
            processWaveMode<true, true>(mode, samples, reading);
        } else {
            processWaveMode<true, false>(mode, samples, reading);
        }
    } else {
        if (positionModulated) {
            processWaveMode<false, true>(mode, samples, reading);
        } else {
            processWaveMode<false, false>(mode, samples, reading);
        }
    }
}

template <bool PitchModulated, bool PositionModulated>
void Osc::processWaveMode(int mode, long samples, WaveReading const& reading)
{
    // Without modulation every read position is the running phase. When it
    // starts inside the table and the step is neither negative nor longer
    // than the table, each advance lands inside the table again (wrapBelow),
    // so the loop's index assertions hold for every sample and the loop runs
    // without them. Anything else (a phase that a pitch factor below 0 has
    // pushed below 0, a step beyond the table at a very low sample rate, or a
    // modulation input) takes the loop that checks every sample.
    if constexpr (!PitchModulated && !PositionModulated) {
        double const size = static_cast<double>(reading.waveSize);
        bool const phaseStaysInTable =
            m_positionWave >= 0.0 && m_positionWave < size && reading.inc >= 0.0 && reading.inc <= size;
        if (phaseStaysInTable) {
            processWaveModeLoop<false, false, false>(mode, samples, reading);
            return;
        }
    }
    processWaveModeLoop<PitchModulated, PositionModulated, true>(mode, samples, reading);
}

template <bool PitchModulated, bool PositionModulated, bool Checked>
void Osc::processWaveModeLoop(int mode, long samples, WaveReading const& reading)
{
    switch (mode) {
    case 0:
        processWaveLoop<0, PitchModulated, PositionModulated, Checked>(samples, reading);
        break;
    case 1:
        processWaveLoop<1, PitchModulated, PositionModulated, Checked>(samples, reading);
        break;
    case 2:
        processWaveLoop<2, PitchModulated, PositionModulated, Checked>(samples, reading);
        break;
    case 3:
        processWaveLoop<3, PitchModulated, PositionModulated, Checked>(samples, reading);
        break;
    case 4:
        processWaveLoop<4, PitchModulated, PositionModulated, Checked>(samples, reading);
        break;
    default:
        hxassert(false);
    }
}

// The one per-sample loop. Mode: 0 the table sample, 1 linear, 2 cubic, 3 and
// 4 linear and cubic blended with the next octave read at half the position.
// Pitch modulation multiplies the step per sample; position modulation shifts
// the point that is read by qm * depth periods without moving the phase.
// Checked: the index assertions are tested per sample; without it the caller
// has shown that they hold. The phase and the write position live in locals
// during the loop, so that they stay in registers.
template <int Mode, bool PitchModulated, bool PositionModulated, bool Checked>
void Osc::processWaveLoop(long samples, WaveReading const& reading)
{
    int const waveSize = reading.waveSize;
    double const size = static_cast<double>(waveSize);
    double const inc = reading.inc;
    double const positionModulationInSamples = m_positionModulationDepth * size;
    OctaveTables const cur = reading.current;
    OctaveTables const next = reading.next;
    double const weightCurrent = reading.weightCurrent;
    double const weightNext = reading.weightNext;
    float const* pitchModulation = reading.pitchModulation;
    float const* positionModulation = reading.positionModulation;
    (void)positionModulationInSamples;
    (void)next;
    (void)weightCurrent;
    (void)weightNext;
    (void)positionModulation;
    (void)waveSize;

    double positionWave = m_positionWave;
    float* out = m_outPointer;
    for (long i = 0; i < samples; ++i) {
        double r = positionWave;
        if constexpr (PositionModulated) {
            r = wrapIntoTable(positionWave + static_cast<double>(*positionModulation) * positionModulationInSamples,
                              size);
            ++positionModulation;
        }

        if constexpr (Mode == 0) {
            if constexpr (Checked) {
                // Mode 0 tests the running phase itself, in its member.
                m_positionWave = positionWave;
                hxassert((int)m_positionWave >= 0);
                hxassert((int)m_positionWave < waveSize);
            }
            out[i] = cur.t[static_cast<int>(r)];
        } else {
            int const phaseI = static_cast<int>(r);
            if constexpr (Checked) {
                hxassert(phaseI >= 0);
                hxassert(phaseI < waveSize);
            }
            constexpr int kind = (Mode == 1 || Mode == 3) ? 1 : 2;
            double value = interpolate<kind>(cur.t, cur.d0, cur.d1, cur.d2, cur.d3, phaseI, r - phaseI);
            if constexpr (Mode >= 3) {
                double const rOktave2 = r * 0.5;
                int const phaseIOktave2 = static_cast<int>(rOktave2);
                if constexpr (Checked) {
                    hxassert(phaseIOktave2 < waveSize / 2);
                }
                double const valueOktave2 = interpolate<kind>(next.t, next.d0, next.d1, next.d2, next.d3, phaseIOktave2,
                                                              rOktave2 - phaseIOktave2);
                value = value * weightCurrent + valueOktave2 * weightNext;
            }
            out[i] = static_cast<float>(value);
        }

        if constexpr (PitchModulated) {
            if constexpr (Mode == 3) {
                hxassert(*pitchModulation < 10.f);
            }
            positionWave = static_cast<double>(*pitchModulation) * inc + positionWave;
            ++pitchModulation;
        } else {
            positionWave += inc;
        }
        positionWave = wrapBelow(positionWave, size);
    }
    m_positionWave = positionWave;
    m_outPointer = out + samples;
}

Osc::OctaveTables Osc::getOctaveTables(int oktave)
{
    OctaveTables tables;
    tables.t = m_inPortWave[oktave]->getChannel(0);
    tables.d0 = m_inPortWaveD0[oktave]->getChannel(0);
    tables.d1 = m_inPortWaveD1[oktave]->getChannel(0);
    tables.d2 = m_inPortWaveD2[oktave]->getChannel(0);
    tables.d3 = m_inPortWaveD3[oktave]->getChannel(0);
    return tables;
}

float Osc::readTempoInBpm()
{
    float const tempo = m_inPortTempo->getValue();
    if (std::isfinite(tempo) && tempo > 0.0f) {
        m_lastValidTempoInBpm = tempo;
    }
    return m_lastValidTempoInBpm;
}

double Osc::getSpeedInHzForOscTypeBeat()
{
    float const tempo = readTempoInBpm();
    int const index = boundedIndex(m_inPortLoopLength->getValue(), OscNoteValues::COUNT - 1);
    double const sixtyFourths = OscNoteValues::SIXTY_FOURTHS[index];
    float const ppqPos = m_inPortPpqPos->getValue();
    double const hz = boundSpeedInHz(static_cast<double>(tempo) / (sixtyFourths * kSixtyFourthsPerMinuteFactor));

    if (!m_inPortAllowSync->isConnected()) {
        return hz;
    }
    float const allowSync = m_inPortAllowSync->getValue();
    hxassert((allowSync == 0.f) || (allowSync == 1.f));
    if (allowSync == 1.f) {
        synchronise(ppqPos, sixtyFourths, hz);
    }
    return hz;
}

// Sets the phase to the fraction of the current period that the host position
// has reached, in samples of the table of the octave this speed selects.
void Osc::synchronise(float ppqPos, double sixtyFourthsPerPeriod, double hz)
{
    // The host position in sixty-fourths, rounded to float as it always was.
    float const positionInSixtyFourths = ppqPos * 16.0f;
    if (!std::isfinite(positionInSixtyFourths)) {
        return;
    }
    double const p = static_cast<double>(positionInSixtyFourths);
    double const u = sixtyFourthsPerPeriod;
    // Beyond 2^31 periods (over a year of song time at any note value) the
    // count does not fit the integer it is kept in: keep the phase running.
    double const periods = p / u;
    if (!(std::fabs(periods) < 2147483648.0)) {
        return;
    }
    int32_t const c = static_cast<int32_t>(periods);

    int const oktave = getOktave(hz);
    int const waveSize = m_inPortWave[oktave]->getChannelSize();
    m_positionWave = (p - c * u) * waveSize / u;
    while (m_positionWave < 0.0) {
        m_positionWave += waveSize;
    }
    // A pre-roll position a hair below 0 lands on exactly one table length,
    // which is phase 0.
    m_positionWave = wrapBelow(m_positionWave, waveSize);
    hxassert((int)m_positionWave < waveSize);
    m_oktave = oktave;
}

double Osc::getSpeedInHzForOscTypeFixed()
{
    float const exponent = m_inPortSpeed->getValue() * kFixedSpeedOctaves;
    return boundSpeedInHz(std::pow(2.0, static_cast<double>(exponent)) * EngineConstants::OSC_FIXED_TYPE_MIN_SPEED);
}

double Osc::getSpeedInHzForOscTypeNote()
{
    float const transpose = m_inPortTranspose->getValue();
    float semitones = (transpose + transpose - 1.0f) * kNoteTransposeSemitones;
    // Anything past the note range clamps the same; NaN transposes nothing.
    if (!(semitones > -256.0f)) {
        semitones = std::isnan(semitones) ? 0.0f : -256.0f;
    } else if (semitones > 256.0f) {
        semitones = 256.0f;
    }
    int64_t note = static_cast<int64_t>(m_note) + static_cast<int64_t>(semitones);
    if (note < 0) {
        note = 0;
    } else if (note > kNoteMax) {
        note = kNoteMax;
    }
    double hz = static_cast<double>(getAudioMath()->getNoteFrequency(static_cast<int>(note)));
    if (m_inPortFine->isConnected()) {
        hz = hz * std::pow(2.0, (static_cast<double>(m_inPortFine->getValue()) - 0.5) / kFineOctaves);
    }
    return boundSpeedInHz(hz);
}

void Osc::noteOn(long note, long delay)
{
    // The note range is clamped where the note is used, after transposition.
    long const noteMin = std::numeric_limits<int32_t>::min();
    long const noteMax = std::numeric_limits<int32_t>::max();
    m_note = static_cast<int32_t>(note < noteMin ? noteMin : (note > noteMax ? noteMax : note));
    if (delay < 0) {
        delay = 0;
    } else if (delay > std::numeric_limits<int32_t>::max()) {
        delay = std::numeric_limits<int32_t>::max();
    }
    m_startDelay = static_cast<int32_t>(delay);
    m_positionWave = 0.0;
}

int Osc::getOktave(double hz) const
{
    float bound = kOctaveBaseSpeedInHz;
    int oktave = -1;
    while (hz > bound) {
        bound = bound + bound;
        ++oktave;
    }
    return oktave == -1 ? 0 : oktave;
}

} // namespace hx
