/*
 * A second oscillator, run beside a live hx::Osc, that writes the same signal from the same input
 * ports. process() applies the start delay and the enabled switch, then processWave() works out a
 * speed in Hz in one of three ways: tempo and note length, a fixed exponential speed, or a note.
 * From that speed it picks the octave's wave tables and steps a phase through them with one of
 * five interpolation modes. The phase, the octave, the start delay and the last valid tempo carry
 * over from call to call, so calls must follow the live oscillator block by block. Each require()
 * turns an assertion into a std::logic_error.
 */
#pragma once

// The oscillator's per-call algorithm exactly as the reviewed implementation
// computed it, before its loops were tuned for speed, kept frozen so that the
// tuned code (now and in later speed work) is held to the same output bits. It reads every input from the ports
// of a live hx::Osc (the same buffers, read before the live one runs) and
// keeps its own phase, so both run side by side over any scenario.
//
// Do not "fix" or tidy this file: its value is that it does not change.

#include "audio/other/AudioMath.h"
#include "audio/other/Osc.h"
#include "audio/other/OscNoteValues.h"
#include "product/swivelo/product/GlobalConstants.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace hxtest {

class ReferenceOsc
{
public:
    // The AudioMath is not owned; it must outlive this object, since the note frequencies, the
    // octave factors and the wave-size-to-rate ratio come from it.
    explicit ReferenceOsc(hx::AudioMath const* audioMath)
        : m_audioMath(audioMath)
    {
    }

    // Writes `samples` values of `osc`'s signal to `out`; returns whether the
    // live output is to be flagged modulated. Throws where the live code
    // would stop on an assertion, so a scenario that reaches one is noticed.
    bool process(hx::Osc& osc, int samples, float* out)
    {
        // While the delay covers the whole block, nothing is written and the block counts as
        // unmodulated. Otherwise the delay's frames become leading zeros and the wave fills the
        // rest.
        if (m_startDelay >= samples) {
            m_startDelay -= samples;
            return false;
        }
        // The enabled port must hold exactly 0 or 1. Disabling also drops any pending delay.
        int const enabled = static_cast<int>(osc.m_inPortEnabled->getValue());
        if (enabled == 0) {
            m_startDelay = 0;
            return false;
        }
        require(enabled == 1);
        m_outPointer = out;
        int const delay = m_startDelay;
        for (int i = 0; i < delay; ++i) {
            *m_outPointer++ = 0.0f;
        }
        processWave(osc, samples - delay, delay);
        m_startDelay = 0;
        return true;
    }

    double positionWave() const { return m_positionWave; }
    int oktave() const { return m_oktave; }

private:
    // One octave's table and four derived tables: d0 holds the linear slope; d1..d3 hold the cubic
    // coefficients.
    struct OctaveTables
    {
        float const* t;
        float const* d0;
        float const* d1;
        float const* d2;
        float const* d3;
    };

    static void require(bool condition)
    {
        if (!condition) {
            throw std::logic_error("the reference oscillator reached an assertion");
        }
    }

    // Clamps a port value to an index in 0..max. NaN and values at or below zero give 0, and
    // fractions truncate: 2.7 with max 4 gives 2, 9.0 gives 4.
    static int boundedIndex(float value, int max)
    {
        if (!(value > 0.0f)) {
            return 0;
        }
        if (value >= static_cast<float>(max)) {
            return max;
        }
        return static_cast<int>(value);
    }

    // NaN, infinite or negative speeds become 0 Hz, and speeds above 22050 Hz are capped at 22050.
    static double boundSpeedInHz(double hz)
    {
        if (!std::isfinite(hz) || hz < 0.0) {
            return 0.0;
        }
        if (hz > 22050.0) {
            return 22050.0;
        }
        return hz;
    }

    // One subtraction handles the usual single overshoot, and fmod is used only when the position
    // is still past the end. With size 2048, 2050 becomes 2, and 5000 becomes 2952 and then 904.
    static double wrapBelow(double position, double size)
    {
        if (position >= size) {
            position -= size;
            if (position >= size) {
                position = std::fmod(position, size);
            }
        }
        return position;
    }

    // Brings a possibly negative read position into [0, size). If adding size rounds up to exactly
    // size, as for -1e-20 with size 2048, the result is 0 so the index stays in the table.
    static double wrapIntoTable(double r, double size)
    {
        if (r < 0.0) {
            r += size;
            if (r < 0.0) {
                r = std::fmod(r, size) + size;
            }
            if (r >= size) {
                r = 0.0;
            }
            return r;
        }
        return wrapBelow(r, size);
    }

    template <int Kind>
    static double interpolate(OctaveTables const& tables, int index, double f)
    {
        // Kind 1 is linear, t + f*d0. Any other Kind evaluates the cubic ((d1 f + d2) f + d3) f +
        // t in Horner form.
        if constexpr (Kind == 1) {
            return static_cast<double>(tables.t[index]) + f * static_cast<double>(tables.d0[index]);
        } else {
            return ((static_cast<double>(tables.d1[index]) * f + static_cast<double>(tables.d2[index])) * f +
                    static_cast<double>(tables.d3[index])) *
                       f +
                   static_cast<double>(tables.t[index]);
        }
    }

    // The bound starts at 44100/8192 and doubles per octave, and speeds at or below the first
    // bound give octave 0. For 20 Hz: 20 > 5.38 gives 0, 20 > 10.77 gives 1, and 20 < 21.53 stops
    // there, so the octave is 1.
    static int getOktave(double hz)
    {
        float bound = 5.38330078125f;
        int oktave = -1;
        while (hz > bound) {
            bound = bound + bound;
            ++oktave;
        }
        return oktave == -1 ? 0 : oktave;
    }

    static OctaveTables getOctaveTables(hx::Osc& osc, int oktave)
    {
        return {osc.m_inPortWave[oktave]->getChannel(0), osc.m_inPortWaveD0[oktave]->getChannel(0),
                osc.m_inPortWaveD1[oktave]->getChannel(0), osc.m_inPortWaveD2[oktave]->getChannel(0),
                osc.m_inPortWaveD3[oktave]->getChannel(0)};
    }

    // The tempo keeps the last finite positive value seen, and starts at 120. With tempo 120 and
    // 16 sixty-fourths, hz = 120 / (16 * 3.75) = 2.
    double speedBeat(hx::Osc& osc)
    {
        float const tempoIn = osc.m_inPortTempo->getValue();
        if (std::isfinite(tempoIn) && tempoIn > 0.0f) {
            m_lastValidTempoInBpm = tempoIn;
        }
        float const tempo = m_lastValidTempoInBpm;
        int const index = boundedIndex(osc.m_inPortLoopLength->getValue(), hx::OscNoteValues::COUNT - 1);
        double const sixtyFourths = hx::OscNoteValues::SIXTY_FOURTHS[index];
        float const ppqPos = osc.m_inPortPpqPos->getValue();
        double const hz = boundSpeedInHz(static_cast<double>(tempo) / (sixtyFourths * 3.75));
        // With no sync port connected the phase is left alone. Once connected, the sync value must
        // be exactly 0 or 1.
        if (!osc.m_inPortAllowSync->isConnected()) {
            return hz;
        }
        float const allowSync = osc.m_inPortAllowSync->getValue();
        require((allowSync == 0.f) || (allowSync == 1.f));
        if (allowSync == 1.f) {
            synchronise(osc, ppqPos, sixtyFourths, hz);
        }
        return hz;
    }

    // Sets the phase from the song position: ppq times 16 counts sixty-fourths, and the part past
    // the last whole period is scaled to the table. For p = 40 and u = 16, periods = 2.5, c = 2,
    // and the phase is (40 - 32) * waveSize / 16, half the table.
    void synchronise(hx::Osc& osc, float ppqPos, double u, double hz)
    {
        float const positionInSixtyFourths = ppqPos * 16.0f;
        if (!std::isfinite(positionInSixtyFourths)) {
            return;
        }
        double const p = static_cast<double>(positionInSixtyFourths);
        double const periods = p / u;
        // This also catches NaN. Positions whose period count would not fit an int32 leave the
        // phase unchanged.
        if (!(std::fabs(periods) < 2147483648.0)) {
            return;
        }
        int32_t const c = static_cast<int32_t>(periods);
        int const oktave = getOktave(hz);
        int const waveSize = osc.m_inPortWave[oktave]->getChannelSize();
        m_positionWave = (p - c * u) * waveSize / u;
        while (m_positionWave < 0.0) {
            m_positionWave += waveSize;
        }
        m_positionWave = wrapBelow(m_positionWave, waveSize);
        require((int)m_positionWave < waveSize);
        // The octave is stored with the phase, so processWave's rescaling loops leave this phase
        // as it is.
        m_oktave = oktave;
    }

    double speedFixed(hx::Osc& osc)
    {
        // The speed port value 0..1 maps to 0.02 * 2^(0..18) Hz: 0 gives 0.02 Hz, and 1 gives
        // 5242.88 Hz.
        float const exponent = osc.m_inPortSpeed->getValue() * 18.0f;
        return boundSpeedInHz(std::pow(2.0, static_cast<double>(exponent)) * 0.02);
    }

    double speedNote(hx::Osc& osc)
    {
        float const transpose = osc.m_inPortTranspose->getValue();
        // Transpose 0..1 maps to -36..+36 semitones, with 0.5 giving 0. NaN becomes 0, the result
        // is clamped to ±256, and the note is clamped to 0..127.
        float semitones = (transpose + transpose - 1.0f) * 36.0f;
        if (!(semitones > -256.0f)) {
            semitones = std::isnan(semitones) ? 0.0f : -256.0f;
        } else if (semitones > 256.0f) {
            semitones = 256.0f;
        }
        int64_t note = static_cast<int64_t>(m_note) + static_cast<int64_t>(semitones);
        note = note < 0 ? 0 : (note > 127 ? 127 : note);
        double hz = static_cast<double>(m_audioMath->getNoteFrequency(static_cast<int>(note)));
        if (osc.m_inPortFine->isConnected()) {
            // When connected, fine 0..1 scales the frequency by 2^(±0.5/6), a twelfth of an octave
            // either way.
            hz = hz * std::pow(2.0, (static_cast<double>(osc.m_inPortFine->getValue()) - 0.5) / 6.0);
        }
        return boundSpeedInHz(hz);
    }

    void processWave(hx::Osc& osc, long samples, int offset)
    {
        double hz = 0.0;
        // Type 0 is tempo-synced, 1 is fixed speed, and 2 or more is note pitch.
        switch (boundedIndex(osc.m_inPortType->getValue(), 2)) {
        case 0:
            hz = speedBeat(osc);
            break;
        case 1:
            hz = speedFixed(osc);
            break;
        default:
            hz = speedNote(osc);
            break;
        }
        int const oktave = getOktave(hz);
        require(oktave < hx::GlobalConstants::WAVE_OCTAVES_COUNT);
        // Each step up halves the phase and each step down doubles it, keeping the same point of
        // the cycle. The code treats each next octave's table as half as long, as the check on
        // phaseIOktave2 below shows.
        while (oktave > m_oktave) {
            ++m_oktave;
            m_positionWave *= 0.5;
        }
        while (oktave < m_oktave) {
            --m_oktave;
            m_positionWave *= 2.0;
        }

        int const waveSize = osc.m_inPortWave[oktave]->getChannelSize();
        double const inc = hz / m_audioMath->getPow2(oktave) * m_audioMath->getWaveSizeDivSamplerate();
        m_positionWave = wrapBelow(m_positionWave, waveSize);

        // Modes: 0 reads without interpolation, 1 is linear, 2 is cubic, and 3 and 4 are linear
        // and cubic cross-faded with the next octave. The top octave has no next octave, so there
        // 3 falls back to 1 and 4 to 2.
        int mode = boundedIndex(osc.m_inPortInterpolation->getValue(), 4);
        if (oktave == hx::GlobalConstants::WAVE_OCTAVES_COUNT - 1 && mode > 2) {
            mode -= 2;
        }
        OctaveTables const cur = getOctaveTables(osc, oktave);
        OctaveTables next = cur;
        double weightCurrent = 1.0;
        double weightNext = 0.0;
        if (mode > 2) {
            next = getOctaveTables(osc, oktave + 1);
            // The cross-fade weight depends on hz within the octave's range. The next octave gets
            // the remainder, so the two weights sum to 1.
            weightCurrent = 2.0 - hz / (m_audioMath->getPow2(oktave) * 44100.0 * (1.0 / 8192.0));
            weightNext = 1.0 - weightCurrent;
        }

        bool const pitchModulated =
            osc.m_inPortPitchModulation->isConnected() && osc.m_inPortPitchModulation->isModulated();
        bool const positionModulated =
            osc.m_inPortPositionModulation->isConnected() && osc.m_inPortPositionModulation->isModulated();
        // Modulation buffers are read from `offset`, past the start delay's zero frames, so they
        // line up with the written samples.
        float const* pitchModulation = pitchModulated ? osc.m_inPortPitchModulation->getChannel(0) + offset : nullptr;
        float const* positionModulation =
            positionModulated ? osc.m_inPortPositionModulation->getChannel(0) + offset : nullptr;

        double const size = static_cast<double>(waveSize);
        // A position-modulation value of ±1 shifts the read point by ten table lengths either way.
        // It offsets only this sample's read and never moves the phase.
        double const positionModulationInSamples = 10.0 * size;
        for (long i = 0; i < samples; ++i) {
            double r = m_positionWave;
            if (positionModulated) {
                r = wrapIntoTable(
                    m_positionWave + static_cast<double>(*positionModulation) * positionModulationInSamples, size);
                ++positionModulation;
            }
            if (mode == 0) {
                require((int)m_positionWave >= 0);
                require((int)m_positionWave < waveSize);
                *m_outPointer = cur.t[static_cast<int>(r)];
            } else {
                int const phaseI = static_cast<int>(r);
                require(phaseI >= 0);
                require(phaseI < waveSize);
                double value = (mode == 1 || mode == 3) ? interpolate<1>(cur, phaseI, r - phaseI)
                                                        : interpolate<2>(cur, phaseI, r - phaseI);
                if (mode >= 3) {
                    // The next octave's table is read at half the position, the same point of the
                    // cycle in a table half as long.
                    double const rOktave2 = r * 0.5;
                    int const phaseIOktave2 = static_cast<int>(rOktave2);
                    require(phaseIOktave2 < waveSize / 2);
                    double const valueOktave2 = mode == 3
                                                    ? interpolate<1>(next, phaseIOktave2, rOktave2 - phaseIOktave2)
                                                    : interpolate<2>(next, phaseIOktave2, rOktave2 - phaseIOktave2);
                    value = value * weightCurrent + valueOktave2 * weightNext;
                }
                *m_outPointer = static_cast<float>(value);
            }
            ++m_outPointer;

            if (pitchModulated) {
                if (mode == 3) {
                    require(*pitchModulation < 10.f);
                }
                // Pitch modulation scales this sample's increment: 0 holds the phase and 2 doubles
                // the speed.
                m_positionWave = static_cast<double>(*pitchModulation) * inc + m_positionWave;
                ++pitchModulation;
            } else {
                m_positionWave += inc;
            }
            m_positionWave = wrapBelow(m_positionWave, size);
        }
    }

    hx::AudioMath const* m_audioMath;
    // Frames of silence still to write before the wave starts. process() counts it down across
    // blocks.
    int32_t m_startDelay = 0;
    float* m_outPointer = nullptr;
    int32_t m_note = 0;
    // The phase in samples of the current octave's table, kept in [0, table size) after every
    // sample.
    double m_positionWave = 0.0;
    int32_t m_oktave = 0;
    float m_lastValidTempoInBpm = 120.0f;
};

} // namespace hxtest
