#include "audio/other/OscTestRig.h"

#include "audio/other/AudioMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using hxtest::OscRig;
using hxtest::tableLength;

const double kSampleRate = 44100.0;
const double kOctaveBase = 44100.0 / 8192.0; // 5.38330078125 Hz, lower bound of octave 0
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The note values of the "Loop Length" menu in sixty-fourths, written out
// here independently of the oscillator's table.
const double kSixtyFourths[18] = {0.5, 1, 2, 4, 8, 12, 16, 24, 32, 48, 64, 96, 128, 196, 256, 512, 1024, 2048};

// ---------------------------------------------------------------- ports

TEST(OscPorts, CreationOrderAndShapes)
{
    OscRig rig;
    hx::Osc& osc = rig.osc;
    std::vector<hx::Port<float>*> expected = {osc.m_inPortType, osc.m_inPortEnabled};
    for (int o = 0; o < hxtest::kOctaves; ++o) {
        for (hx::Port<float>* port : {osc.m_inPortWave[o], osc.m_inPortWaveD0[o], osc.m_inPortWaveD1[o],
                                      osc.m_inPortWaveD2[o], osc.m_inPortWaveD3[o]}) {
            EXPECT_EQ(port->getChannelSize(), 8192 >> o);
            expected.push_back(port);
        }
    }
    for (hx::Port<float>* port :
         {osc.m_inPortInterpolation, osc.m_inPortTempo, osc.m_inPortLoopLength, osc.m_inPortPpqPos,
          osc.m_inPortAllowSync, osc.m_inPortSpeed, osc.m_inPortTranspose, osc.m_inPortFine}) {
        EXPECT_EQ(port->getChannelSize(), 1);
        expected.push_back(port);
    }
    for (hx::Port<float>* port : {osc.m_inPortPitchModulation, osc.m_inPortPositionModulation, osc.m_outPort}) {
        EXPECT_EQ(port->getChannelSize(), 512);
        expected.push_back(port);
    }
    EXPECT_EQ(osc.getPorts(), expected);
    for (hx::Port<float>* port : osc.getPorts()) {
        EXPECT_EQ(port->getChannelCount(), 1);
        EXPECT_EQ(port->getType(), port == osc.m_outPort ? hx::kHxPortType_Out : hx::kHxPortType_In);
    }
    // The tables the rig wired are the source's buffers, shared, not copied.
    EXPECT_EQ(osc.m_inPortWaveD3[11]->getChannel(0), rig.source.d3[11]->getChannel(0));
}

// ---------------------------------------------------------------- speeds

TEST(OscSpeed, BeatFollowsTempoAndNoteValue)
{
    OscRig rig;
    for (float tempo : {120.0f, 97.5f}) {
        rig.timeInfo.setTempoInBpm(tempo);
        for (int i = 0; i < 18; ++i) {
            rig.osc.m_inPortLoopLength->setValue(static_cast<float>(i));
            // One period lasts u sixty-fourths, a quarter note is 16 of them.
            double const expected = tempo / 60.0 * 16.0 / kSixtyFourths[i];
            EXPECT_NEAR(rig.osc.getSpeedInHzForOscTypeBeat(), expected, expected * 1e-14) << "index " << i;
        }
    }
    rig.timeInfo.setTempoInBpm(120.0f);
    struct Case
    {
        float index;
        double hz;
    };
    for (Case const& c : {Case{6, 2.0}, Case{10, 0.5}, Case{0, 64.0}, Case{13, 120.0 / 735.0}, Case{17, 1.0 / 64.0}}) {
        rig.osc.m_inPortLoopLength->setValue(c.index);
        EXPECT_DOUBLE_EQ(rig.osc.getSpeedInHzForOscTypeBeat(), c.hz) << "index " << c.index;
    }
    // "3 bars (12/4)": a period of 12.25 quarter notes, 6.125 s at 120 BPM.
    rig.osc.m_inPortLoopLength->setValue(13.0f);
    EXPECT_NEAR(1.0 / rig.osc.getSpeedInHzForOscTypeBeat(), 6.125, 1e-12);
}

TEST(OscSpeed, FixedSpansEighteenOctavesFromTheLowestSpeed)
{
    OscRig rig;
    struct Case
    {
        float v;
        double hz;
    };
    for (Case const& c : {Case{0.0f, 0.02}, Case{0.5f, 10.24}, Case{1.0f, 5242.88}, Case{1.0f / 18.0f, 0.04},
                          Case{0.25f, 0.02 * std::pow(2.0, 4.5)}}) {
        rig.osc.m_inPortSpeed->setValue(c.v);
        // 1/18 is rounded to float before the power: 1e-7 relative.
        EXPECT_NEAR(rig.osc.getSpeedInHzForOscTypeFixed(), c.hz, c.hz * 1e-6) << "v " << c.v;
    }
}

TEST(OscSpeed, NoteTypePlaysTransposedAndDetunedNotes)
{
    OscRig rig;
    rig.osc.noteOn(69, 0);
    rig.osc.m_inPortTranspose->setValue(0.5f);
    EXPECT_DOUBLE_EQ(rig.osc.getSpeedInHzForOscTypeNote(), 440.0);
    rig.osc.m_inPortTranspose->setValue(1.0f); // +36 semitones
    EXPECT_DOUBLE_EQ(rig.osc.getSpeedInHzForOscTypeNote(), 3520.0);
    rig.osc.noteOn(120, 0); // 156 clamps to note 127
    EXPECT_NEAR(rig.osc.getSpeedInHzForOscTypeNote(), 440.0 * std::pow(2.0, 58.0 / 12.0), 0.01);
    rig.osc.noteOn(0, 0);
    rig.osc.m_inPortTranspose->setValue(0.0f); // -36 semitones, clamped to note 0
    EXPECT_NEAR(rig.osc.getSpeedInHzForOscTypeNote(), 8.1758, 1e-4);

    // Fine tuning counts only while connected: one semitone up at 1.0.
    rig.osc.noteOn(69, 0);
    rig.osc.m_inPortTranspose->setValue(0.5f);
    hx::Port<float>* fine = rig.source.createOutPort(1, 1);
    fine->connect(rig.osc.m_inPortFine, true);
    fine->setValue(1.0f);
    EXPECT_NEAR(rig.osc.getSpeedInHzForOscTypeNote(), 440.0 * std::pow(2.0, 1.0 / 12.0), 1e-9);
}

TEST(OscSpeed, OctaveChoice)
{
    OscRig rig;
    struct Case
    {
        double hz;
        int oktave;
    };
    for (Case const& c :
         {Case{0.0, 0}, Case{0.02, 0}, Case{5.38330078125, 0}, Case{10.7666015625, 0}, Case{10.77, 1}, Case{5242.88, 9},
          Case{kOctaveBase * 1024.0, 9}, Case{kOctaveBase * 1024.0 + 1e-9, 10}, Case{22050.0, 11}, Case{22050.5, 12}}) {
        EXPECT_EQ(rig.osc.getOktave(c.hz), c.oktave) << "hz " << c.hz;
    }
    // The octave the oscillator reads follows its speed.
    for (Case const& c : {Case{2.0, 0}, Case{16.0, 1}, Case{60.0, 3}, Case{8268.75, 10}, Case{22050.0, 11}}) {
        rig.setBeatSpeed(c.hz);
        rig.osc.process(1);
        EXPECT_EQ(rig.osc.oktave(), c.oktave) << "hz " << c.hz;
    }
}

TEST(OscSpeed, IncrementIsSpeedTimesTableLengthOverSampleRate)
{
    for (float rate : {44100.0f, 48000.0f}) {
        OscRig rig;
        rig.globals.getAudioMath()->setSamplerate(rate);
        rig.osc.m_inPortLoopLength->setValue(6.0f); // "1/4" at 60 BPM: 1 Hz
        rig.timeInfo.setTempoInBpm(60.0f);
        rig.osc.process(441);
        EXPECT_NEAR(rig.osc.positionWave(), 441.0 * 8192.0 / rate, 1e-9) << "rate " << rate;
        EXPECT_EQ(rig.osc.oktave(), 0);
    }
}

// ------------------------------------------------------- synchronisation

TEST(OscSync, PhaseFollowsHostPosition)
{
    struct Case
    {
        float loopLength;
        float tempo;
        float ppqPos;
        double fraction; // of a period
        int oktave;
    };
    Case const cases[] = {
        {6, 120, 5.0f, 0.0, 0},
        {6, 120, 5.5f, 0.5, 0},
        {6, 120, -0.25f, 0.75, 0},
        {13, 120, 12.25f, 0.0, 0},
        {13, 120, 12.0f, 192.0 / 196.0, 0},
        {6, 3600, 5.5f, 0.5, 3}, // 60 Hz: octave 3, 1024 samples
        {10, 120, 7.0f, 3.0 / 4.0, 0},
    };
    for (Case const& c : cases) {
        OscRig rig;
        rig.osc.m_inPortLoopLength->setValue(c.loopLength);
        rig.timeInfo.setTempoInBpm(c.tempo);
        rig.timeInfo.setPpqPos(c.ppqPos);
        rig.timeInfo.setAllowSync(true);
        rig.osc.getSpeedInHzForOscTypeBeat();
        double const length = tableLength(c.oktave);
        EXPECT_NEAR(rig.osc.positionWave(), c.fraction * length, 1e-9) << "position " << c.ppqPos;

        // Through process: the first value is read at the synchronised phase.
        rig.osc.process(1);
        EXPECT_EQ(rig.output()[0], rig.source.sample(c.oktave, static_cast<int>(c.fraction * length + 1e-9)));
    }
}

TEST(OscSync, OnlyWhenAllowedAndOnlyInBeat)
{
    OscRig rig;
    rig.osc.m_inPortLoopLength->setValue(6.0f);
    rig.osc.setPhase(100.0, 0);
    rig.timeInfo.setPpqPos(5.5f);
    rig.timeInfo.setAllowSync(false);
    rig.osc.getSpeedInHzForOscTypeBeat();
    EXPECT_EQ(rig.osc.positionWave(), 100.0);

    // "Fixed" never reads the allow-sync input, whatever it holds.
    rig.osc.m_inPortType->setValue(1.0f);
    rig.timeInfo.m_outPortAllowSync->setValue(0.5f);
    rig.osc.process(1);
    EXPECT_GT(rig.osc.positionWave(), 100.0);
    EXPECT_LT(rig.osc.positionWave(), 101.0);
}

TEST(OscSync, NewPhaseIsNotRescaledByTheOctaveChangeOfTheSameCall)
{
    OscRig rig;
    rig.osc.m_inPortLoopLength->setValue(6.0f);
    rig.osc.process(64); // 2 Hz: octave 0
    ASSERT_EQ(rig.osc.oktave(), 0);

    rig.timeInfo.setTempoInBpm(3600.0f); // 60 Hz: octave 3
    rig.timeInfo.setPpqPos(5.5f);
    rig.timeInfo.setAllowSync(true);
    rig.osc.process(1);
    // Half a period of the 1024-sample table, plus one step.
    EXPECT_EQ(rig.osc.oktave(), 3);
    EXPECT_NEAR(rig.osc.positionWave(), 512.0 + 60.0 * 1024.0 / kSampleRate, 1e-9);
    EXPECT_EQ(rig.output()[0], rig.source.sample(3, 512));
}

TEST(OscSync, HostileHostPositions)
{
    OscRig rig;
    rig.osc.m_inPortLoopLength->setValue(6.0f);
    rig.timeInfo.setAllowSync(true);

    // Pre-roll a hair below 0 lands on exactly one table length: phase 0.
    rig.osc.setPhase(100.0, 0);
    rig.timeInfo.setPpqPos(-1e-20f);
    rig.osc.getSpeedInHzForOscTypeBeat();
    EXPECT_EQ(rig.osc.positionWave(), 0.0);

    // Positions that are not finite, or beyond 2^31 periods, leave the phase running.
    for (float position : {kNaN, kInf, -kInf, 3e38f, 1e15f, -1e15f}) {
        rig.osc.setPhase(100.0, 0);
        rig.timeInfo.setPpqPos(position);
        rig.osc.getSpeedInHzForOscTypeBeat();
        EXPECT_EQ(rig.osc.positionWave(), 100.0) << "position " << position;
    }
}

// --------------------------------------------------------- table reading

// Closed forms of the interpolation modes on the source's float tables.
struct Reader
{
    hxtest::TableSource& source;

    double t(int o, int k) { return source.sample(o, ((k % tableLength(o)) + tableLength(o)) % tableLength(o)); }

    double linear(int o, double r)
    {
        int const i = static_cast<int>(r);
        double const f = r - i;
        return t(o, i) + f * (t(o, i + 1) - t(o, i));
    }

    // Catmull-Rom through T[i-1..i+2].
    double cubic(int o, double r)
    {
        int const i = static_cast<int>(r);
        double const f = r - i;
        double const p0 = t(o, i - 1), p1 = t(o, i), p2 = t(o, i + 1), p3 = t(o, i + 2);
        return 0.5 * (2.0 * p1 + (p2 - p0) * f + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * f * f +
                      (3.0 * p1 - p0 - 3.0 * p2 + p3) * f * f * f);
    }

    double value(int mode, int o, double r, double weightCurrent)
    {
        switch (mode) {
        case 0:
            return t(o, static_cast<int>(r));
        case 1:
            return linear(o, r);
        case 2:
            return cubic(o, r);
        case 3:
            return weightCurrent * linear(o, r) + (1.0 - weightCurrent) * linear(o + 1, r * 0.5);
        default:
            return weightCurrent * cubic(o, r) + (1.0 - weightCurrent) * cubic(o + 1, r * 0.5);
        }
    }
};

TEST(OscTable, HandMadeFourSampleTable)
{
    // Octave 11: T = 0, 1, 0, -1, read at 16537.5 Hz, 1.5 samples a step.
    OscRig rig;
    rig.source.setTable(11, {0.0f, 1.0f, 0.0f, -1.0f});
    rig.setBeatSpeed(16537.5);
    struct Case
    {
        int mode;
        double start;
        float values[4]; // at start, start + 1.5, start + 3, start + 4.5 - 4
    };
    Case const cases[] = {
        {0, 0.25, {0.0f, 1.0f, -1.0f, 0.0f}},     {1, 0.25, {0.25f, 0.25f, -0.75f, 0.75f}}, // towards T[0] from index 3
        {2, 0.5, {0.625f, 0.0f, -0.625f, 1.0f}},  // the cubic at f = 0.5 passes through T at f = 0
        {3, 0.25, {0.25f, 0.25f, -0.75f, 0.75f}}, // no octave 12: as mode 1
        {4, 0.5, {0.625f, 0.0f, -0.625f, 1.0f}},  // as mode 2
    };
    for (Case const& c : cases) {
        rig.osc.m_inPortInterpolation->setValue(static_cast<float>(c.mode));
        rig.osc.setPhase(c.start, 11);
        rig.osc.process(4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(rig.output()[i], c.values[i], 1e-7) << "mode " << c.mode << " sample " << i;
        }
    }
    rig.osc.m_inPortInterpolation->setValue(2.9f); // truncates to the cubic
    rig.osc.setPhase(0.5, 11);
    rig.osc.process(1);
    EXPECT_EQ(rig.output()[0], 0.625f);
}

struct ModeCase
{
    int mode;
    bool pitch;
    bool position;
    double hz;
    int oktave;
    double weightCurrent;
};

std::string describe(ModeCase const& c)
{
    return "mode " + std::to_string(c.mode) + (c.pitch ? " pitch" : "") + (c.position ? " position" : "") + " octave " +
           std::to_string(c.oktave);
}

// Every mode and modulation variant against the closed forms, over two
// calls so the phase carries over, with the running position and read point
// stepped by the rules: position += pm * inc, read at position + qm * 10 L.
TEST(OscTable, EveryModeAndVariantMatchesItsClosedForm)
{
    std::vector<ModeCase> cases;
    for (int mode = 0; mode <= 4; ++mode) {
        for (int variant = 0; variant < 4; ++variant) {
            bool const pitch = (variant & 1) != 0;
            bool const position = (variant & 2) != 0;
            // 1.5 x the octave's lower bound: both weights 0.5.
            cases.push_back({mode, pitch, position, 1.5 * 1024.0 * kOctaveBase, 10, 0.5});
            // Octave 0 below its lower bound: weights outside 0..1, used as they are.
            cases.push_back({mode, pitch, position, 2.0, 0, 2.0 - 2.0 / kOctaveBase});
            // 1.25 x the bound of octave 4.
            cases.push_back({mode, pitch, position, 1.25 * 16.0 * kOctaveBase, 4, 0.75});
        }
    }

    for (ModeCase const& c : cases) {
        OscRig rig;
        Reader reader{rig.source};
        rig.connectModulation(c.pitch, c.position);
        float* pm = rig.source.pitch->getChannel(0);
        float* qm = rig.source.position->getChannel(0);
        for (int i = 0; i < 512; ++i) {
            pm[i] = 0.5f + 0.25f * static_cast<float>(i % 5);
            qm[i] = 0.013f * static_cast<float>(i % 7) - 0.04f;
        }
        rig.setBeatSpeed(c.hz);
        rig.osc.m_inPortInterpolation->setValue(static_cast<float>(c.mode));
        double const length = tableLength(c.oktave);
        double const inc = c.hz * length / kSampleRate;
        double position = 0.3 * length;
        rig.osc.setPhase(position, c.oktave);

        int errors = 0;
        for (int block : {200, 312}) {
            rig.osc.process(block);
            ASSERT_TRUE(rig.osc.m_outPort->isModulated());
            for (int i = 0; i < block; ++i) {
                double r = position;
                if (c.position) {
                    r = position + static_cast<double>(qm[i]) * 10.0 * length;
                    while (r >= length) {
                        r -= length;
                    }
                    while (r < 0.0) {
                        r += length;
                    }
                }
                double const expected = reader.value(c.mode, c.oktave, r, c.weightCurrent);
                // Float output and float slope tables: a few 1e-7 at values up to 3.
                if (std::fabs(rig.output()[i] - expected) > 2e-6 && ++errors <= 3) {
                    ADD_FAILURE() << describe(c) << " sample " << i << ": " << rig.output()[i] << " vs " << expected;
                }
                position = (c.pitch ? static_cast<double>(pm[i]) : 1.0) * inc + position;
                while (position >= length) {
                    position -= length;
                }
            }
        }
        EXPECT_EQ(errors, 0) << describe(c);
        EXPECT_NEAR(rig.osc.positionWave(), position, 1e-9) << describe(c);
    }
}

TEST(OscTable, ModulationExtremes)
{
    OscRig rig;
    rig.connectModulation(true, true);
    rig.setBeatSpeed(2.0);
    rig.osc.m_inPortInterpolation->setValue(1.0f);
    float* pm = rig.source.pitch->getChannel(0);
    float* qm = rig.source.position->getChannel(0);

    // Pitch modulation 0 holds the phase; 0.05 of position modulation reads
    // half a period ahead of it.
    for (int i = 0; i < 512; ++i) {
        pm[i] = 0.0f;
        qm[i] = 0.05f;
    }
    rig.osc.setPhase(1000.25, 0);
    rig.osc.process(16);
    EXPECT_EQ(rig.osc.positionWave(), 1000.25);
    Reader reader{rig.source};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(rig.output()[i], reader.linear(0, 1000.25 + static_cast<double>(0.05f) * 10.0 * 8192.0), 1e-6);
    }
}

TEST(OscTable, OctaveChangeKeepsThePhaseFraction)
{
    OscRig rig;
    rig.osc.setPhase(5000.0, 0);
    rig.setBeatSpeed(16.0); // octave 1
    rig.osc.process(1);
    double const inc1 = 16.0 * 4096.0 / kSampleRate;
    EXPECT_EQ(rig.osc.oktave(), 1);
    EXPECT_NEAR(rig.osc.positionWave(), 2500.0 + inc1, 1e-9);
    EXPECT_EQ(rig.output()[0], rig.source.sample(1, 2500));

    rig.setBeatSpeed(2.0); // back to octave 0
    rig.osc.process(1);
    EXPECT_EQ(rig.osc.oktave(), 0);
    EXPECT_NEAR(rig.osc.positionWave(), 5000.0 + 2.0 * inc1 + 2.0 * 8192.0 / kSampleRate, 1e-9);
    EXPECT_EQ(rig.output()[0], rig.source.sample(0, static_cast<int>(5000.0 + 2.0 * inc1)));
}

TEST(OscTable, PhaseWrapsAtTheTableEnd)
{
    OscRig rig;
    rig.osc.m_inPortLoopLength->setValue(6.0f);
    rig.timeInfo.setTempoInBpm(64.599609375f); // 0.2 table samples per output sample
    rig.osc.setPhase(8191.9, 0);
    rig.osc.process(2);
    EXPECT_EQ(rig.output()[0], rig.source.sample(0, 8191));
    EXPECT_EQ(rig.output()[1], rig.source.sample(0, 0));
    EXPECT_NEAR(rig.osc.positionWave(), 0.3, 1e-9);

    // A step longer than the table still lands inside it: 22050 Hz at
    // 8 kHz is 11.025 samples of the 4-sample table per output sample.
    rig.globals.getAudioMath()->setSamplerate(8000.0f);
    rig.setBeatSpeed(22050.0);
    rig.osc.m_inPortInterpolation->setValue(1.0f);
    rig.osc.process(512);
    EXPECT_EQ(rig.osc.oktave(), 11);
    EXPECT_GE(rig.osc.positionWave(), 0.0);
    EXPECT_LT(rig.osc.positionWave(), 4.0);
    // The phase left at 0.3 of octave 0 comes down 11 octaves first.
    EXPECT_NEAR(rig.osc.positionWave(), std::fmod(0.3 / 2048.0 + 512 * 11.025, 4.0), 1e-9);
}

// ------------------------------------------------- start delay and enable

TEST(OscProcess, StartDelayThenPhaseZero)
{
    OscRig rig;
    rig.connectModulation(true, false);
    float* pm = rig.source.pitch->getChannel(0);
    for (int i = 0; i < 512; ++i) {
        pm[i] = i < 36 ? 0.0f : 1.0f; // read from the delay on, the phase moves
    }
    rig.setBeatSpeed(2.0);
    rig.osc.m_inPortInterpolation->setValue(1.0f);
    rig.osc.setPhase(777.0, 0);
    float* out = rig.output();
    std::fill(out, out + 512, 9.0f);

    rig.osc.noteOn(60, 100);
    rig.osc.process(64);
    EXPECT_FALSE(rig.osc.m_outPort->isModulated());
    EXPECT_EQ(rig.osc.startDelay(), 36);
    EXPECT_EQ(out[0], 9.0f);

    rig.osc.process(64);
    EXPECT_TRUE(rig.osc.m_outPort->isModulated());
    EXPECT_EQ(rig.osc.startDelay(), 0);
    Reader reader{rig.source};
    double const inc = 2.0 * 8192.0 / kSampleRate;
    for (int i = 0; i < 64; ++i) {
        double const expected = i < 36 ? 0.0 : reader.linear(0, (i - 36) * inc);
        EXPECT_NEAR(out[i], expected, 1e-6) << "sample " << i;
    }
    EXPECT_EQ(out[64], 9.0f);
}

TEST(OscProcess, DisabledLeavesTheOutputUnwritten)
{
    OscRig rig;
    float* out = rig.output();
    std::fill(out, out + 512, 9.0f);
    rig.osc.m_inPortEnabled->setValue(0.0f);
    rig.osc.noteOn(60, 10);
    rig.osc.process(64);
    rig.osc.process(64);
    EXPECT_FALSE(rig.osc.m_outPort->isModulated());
    EXPECT_EQ(rig.osc.startDelay(), 0);
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(out[511], 9.0f);

    // A negative delay counts as none.
    rig.osc.m_inPortEnabled->setValue(1.0f);
    rig.osc.noteOn(60, -100);
    rig.osc.process(8);
    EXPECT_TRUE(rig.osc.m_outPort->isModulated());
    EXPECT_EQ(out[8], 9.0f);
}

// While another thread rewrites the tables the oscillator repeats its last
// value, reads no table and keeps its phase: the next call goes on exactly
// where it would have without the hold.
TEST(OscProcess, HoldRepeatsTheLastValueAndKeepsThePhase)
{
    OscRig held;
    OscRig plain;
    for (OscRig* rig : {&held, &plain}) {
        rig->setBeatSpeed(3.0);
        rig->osc.m_inPortInterpolation->setValue(1.0f);
        rig->osc.process(37);
    }
    float const last = held.output()[36];
    double const phase = held.osc.positionWave();
    // Tables full of NaN: any read during the hold would show.
    for (int o = 0; o < hxtest::kOctaves; ++o) {
        held.source.setTable(o, std::vector<float>(static_cast<size_t>(tableLength(o)), kNaN));
    }
    held.osc.hold(100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(held.output()[i], last) << i;
    }
    EXPECT_TRUE(held.osc.m_outPort->isModulated());
    EXPECT_EQ(held.osc.positionWave(), phase);

    held.source.fillRandom(12345u);
    held.osc.process(64);
    plain.osc.process(64);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(held.output()[i], plain.output()[i]) << i;
    }

    // Before the first process() the value is 0; disabled, or before a start
    // delay has passed, there is no signal.
    OscRig fresh;
    fresh.osc.hold(16);
    EXPECT_TRUE(fresh.osc.m_outPort->isModulated());
    EXPECT_EQ(fresh.output()[15], 0.0f);
    fresh.osc.noteOn(60, 100);
    fresh.osc.hold(16);
    EXPECT_FALSE(fresh.osc.m_outPort->isModulated());
    EXPECT_EQ(fresh.osc.startDelay(), 100);
    OscRig disabled;
    disabled.osc.m_inPortEnabled->setValue(0.0f);
    disabled.osc.hold(16);
    EXPECT_FALSE(disabled.osc.m_outPort->isModulated());
}

// ---------------------------------------------------- values from outside

TEST(OscBounds, ControlValuesAreBoundedBeforeUse)
{
    OscRig rig;
    auto beatHzAtIndex = [&](float index) {
        rig.osc.m_inPortLoopLength->setValue(index);
        return rig.osc.getSpeedInHzForOscTypeBeat();
    };
    double const slowest = beatHzAtIndex(17.0f);
    double const fastest = beatHzAtIndex(0.0f);
    EXPECT_EQ(beatHzAtIndex(1e9f), slowest);
    EXPECT_EQ(beatHzAtIndex(17.9f), slowest);
    EXPECT_EQ(beatHzAtIndex(-5.0f), fastest);
    EXPECT_EQ(beatHzAtIndex(kNaN), fastest);

    // Tempo: only finite and positive values count; 120 until one arrives.
    rig.osc.m_inPortLoopLength->setValue(6.0f);
    rig.timeInfo.setTempoInBpm(kNaN);
    EXPECT_DOUBLE_EQ(rig.osc.getSpeedInHzForOscTypeBeat(), 2.0);
    rig.timeInfo.setTempoInBpm(90.0f);
    EXPECT_DOUBLE_EQ(rig.osc.getSpeedInHzForOscTypeBeat(), 1.5);
    for (float tempo : {0.0f, -5.0f, kInf, -kInf, kNaN}) {
        rig.timeInfo.setTempoInBpm(tempo);
        EXPECT_DOUBLE_EQ(rig.osc.getSpeedInHzForOscTypeBeat(), 1.5) << "tempo " << tempo;
    }
    rig.timeInfo.setTempoInBpm(3e38f);
    EXPECT_EQ(rig.osc.getSpeedInHzForOscTypeBeat(), 22050.0);

    // Speeds: not finite or negative is 0, above 22050 is 22050.
    struct SpeedCase
    {
        float v;
        double hz;
    };
    for (SpeedCase const& c : {SpeedCase{2.0f, 22050.0}, SpeedCase{1e9f, 0.0}, SpeedCase{kNaN, 0.0},
                               SpeedCase{-kInf, 0.0}, SpeedCase{-1e9f, 0.0}}) {
        rig.osc.m_inPortSpeed->setValue(c.v);
        EXPECT_EQ(rig.osc.getSpeedInHzForOscTypeFixed(), c.hz) << "v " << c.v;
    }

    // Type and interpolation: clamped to their ranges, NaN as 0.
    rig.osc.m_inPortSpeed->setValue(0.5f);
    rig.timeInfo.setTempoInBpm(120.0f);
    struct TypeCase
    {
        float type;
        int oktave; // "Beat" 1/4 at 120: 2 Hz, octave 0; note 0 - 36: 8.18 Hz, octave 0; "Fixed" 10.24 Hz
        double inc;
    };
    rig.osc.m_inPortLoopLength->setValue(6.0f);
    for (TypeCase const& c :
         {TypeCase{-1.0f, 0, 2.0}, TypeCase{kNaN, 0, 2.0}, TypeCase{1.5f, 0, 10.24}, TypeCase{7.0f, 0, 8.175799}}) {
        rig.osc.m_inPortType->setValue(c.type);
        rig.osc.setPhase(0.0, 0);
        rig.osc.process(100);
        EXPECT_NEAR(rig.osc.positionWave(), 100.0 * c.inc * 8192.0 / kSampleRate, 1e-3) << "type " << c.type;
    }
}

TEST(OscBounds, HostileValuesStillGiveFiniteOutput)
{
    struct Case
    {
        float type, loopLength, interpolation, speed, tempo, ppqPos, rate;
    };
    Case const cases[] = {
        {0, 1e9f, 99, 0, 1e30f, 5, 44100},     {0, -5, -3, 0, kNaN, kNaN, 44100},
        {0, kNaN, kNaN, 0, -7, kInf, 44100},   {1, 0, 4, 2, 120, 0, 8000},
        {1, 0, 3, kNaN, 120, 0, 44100},        {7, 0, 4, 0, 120, 0, 44100},
        {-1, 13, 2, 0, 1e20f, -1e-20f, 96000}, {kNaN, 17, 4, kInf, 0, 3e38f, 22050},
        {1, 0, 1e9f, 1e9f, 120, 0, 1},         {0, 0, 3, 0, 3e38f, -123.456f, 11025},
    };
    int index = 0;
    for (Case const& c : cases) {
        OscRig rig;
        rig.globals.getAudioMath()->setSamplerate(c.rate);
        rig.osc.m_inPortType->setValue(c.type);
        rig.osc.m_inPortLoopLength->setValue(c.loopLength);
        rig.osc.m_inPortInterpolation->setValue(c.interpolation);
        rig.osc.m_inPortSpeed->setValue(c.speed);
        rig.timeInfo.setTempoInBpm(c.tempo);
        rig.timeInfo.setPpqPos(c.ppqPos);
        for (int block = 0; block < 8; ++block) {
            rig.timeInfo.setAllowSync(block % 2 == 0);
            rig.osc.process(block == 7 ? 7 : 512);
            int const length = block == 7 ? 7 : 512;
            for (int i = 0; i < length; ++i) {
                float const v = rig.output()[i];
                // Tables in -1..1; the octave-0 blend weights reach 2 and -1.
                ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 3.0f) << "case " << index << " sample " << i;
            }
            ASSERT_GE(rig.osc.positionWave(), 0.0) << "case " << index;
            ASSERT_LT(rig.osc.positionWave(), tableLength(rig.osc.oktave())) << "case " << index;
        }
        ++index;
    }
}

// ----------------------------------------------------------- assertions

TEST(OscDeathTest, ProgrammingErrorsStop)
{
    {
        OscRig rig;
        rig.osc.m_inPortEnabled->setValue(2.0f);
        EXPECT_DEATH(rig.osc.process(8), "failed assertion `false'");
    }
    {
        OscRig rig;
        rig.timeInfo.m_outPortAllowSync->setValue(0.5f);
        EXPECT_DEATH(rig.osc.process(8), "failed assertion `\\(allowSync == 0.f\\) \\|\\| \\(allowSync == 1.f\\)'");
    }
    {
        OscRig rig;
        rig.connectModulation(true, false);
        rig.osc.m_inPortInterpolation->setValue(3.0f);
        rig.source.pitch->getChannel(0)[0] = 10.0f;
        EXPECT_DEATH(rig.osc.process(8), "failed assertion `\\*pitchModulation < 10.f'");
    }
    for (float mode : {0.0f, 1.0f}) {
        // A negative pitch factor moves the phase below 0.
        OscRig rig;
        rig.connectModulation(true, false);
        rig.setBeatSpeed(16537.5); // 1.5 samples a step in octave 11
        rig.osc.m_inPortInterpolation->setValue(mode);
        std::fill(rig.source.pitch->getChannel(0), rig.source.pitch->getChannel(0) + 512, -100.0f);
        EXPECT_DEATH(rig.osc.process(8), mode == 0.0f ? "failed assertion `\\(int\\)m_positionWave >= 0'"
                                                      : "failed assertion `phaseI >= 0'");
    }
}

// The threading contract's unlocked parameter values: a host or the editor
// writes control ports while the audio thread processes. Every value the
// oscillator reads is then one of the written ones. With no or linear
// interpolation every output is a table value or lies between two, so it
// stays within the tables' range, -1..1, whatever mix of settings a block
// sees. Under ThreadSanitizer this also shows that nothing but the port
// values themselves is shared.
TEST(OscThreads, ControlWritesFromAnotherThreadWhileProcessing)
{
    OscRig rig;
    int const blocks = 400;
    std::atomic<bool> done{false};
    std::thread writer([&rig, &done] {
        for (int i = 0; !done.load(); ++i) {
            rig.osc.m_inPortType->setValue(static_cast<float>(i % 2));
            rig.osc.m_inPortSpeed->setValue(static_cast<float>(i % 7) / 6.0f);
            rig.osc.m_inPortInterpolation->setValue(static_cast<float>(i % 2));
            rig.osc.m_inPortLoopLength->setValue(static_cast<float>(i % 18));
        }
    });
    int outside = 0;
    for (int block = 0; block < blocks; ++block) {
        rig.osc.process(64);
        for (int i = 0; i < 64; ++i) {
            float const value = rig.output()[i];
            if (!(std::fabs(value) <= 1.0f)) {
                ++outside;
            }
        }
    }
    done.store(true);
    writer.join();
    EXPECT_EQ(outside, 0);
}

} // namespace
