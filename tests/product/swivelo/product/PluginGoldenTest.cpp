// The product graph's output, bit for bit, against the reviewed
// implementation's oscillator and pan stage, kept frozen in
// tests/support/ReferenceOsc.h and ReferencePan.h. The per-sample loops are tuned for speed; any change of a
// single output bit, in any interpolation mode, speed type, tempo, song
// position, block size or buffer layout, fails here.

#include "product/swivelo/product/Plugin.h"

#include "audio/other/AudioMath.h"
#include "audio/other/Osc.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"
#include "support/ReferenceOsc.h"
#include "support/ReferencePan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

namespace {

using hx::Plugin;

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Where the host's four buffers lie in one block of memory, in floats: a
// sub-block is at most 512 frames, so offsets kSpan apart never overlap.
constexpr int kSpan = 520;

struct Layout
{
    char const* name;
    int in0;
    int in1;
    int out0;
    int out1;
};

Layout const kLayouts[] = {
    {"apart", 0, kSpan, 2 * kSpan, 3 * kSpan},
    {"in place", 0, kSpan, 0, kSpan},
    {"left in place, right apart", 0, kSpan, 0, 2 * kSpan},
    {"channels swapped", 0, kSpan, kSpan, 0},
    {"one buffer for all four", 0, 0, 0, 0},
    {"outputs shifted over the inputs", 0, kSpan, 3, kSpan - 2},
};

struct Scenario
{
    int interpolation; // 0..4; also fractional values that truncate to it
    int lfoType;       // 0 "Beat", 1 "Fixed"
    int points;        // 2 or 20 points in waveform 0; waveform 1 gets the other count
    int layout;        // index into kLayouts
};

class GoldenRun
{
public:
    explicit GoldenRun(Scenario const& scenario)
        : m_scenario(scenario)
        , m_random(0x5eed0000u + static_cast<uint32_t>(scenario.interpolation * 256 + scenario.lfoType * 4 +
                                                       (scenario.points == 2 ? 2 : 0) + 16 * scenario.layout))
        , m_reference(m_globals.getAudioMath())
    {
        m_plugin.setAudioEditor(&m_mirror);
        drawWave(0, scenario.points, 0.0f);
        drawWave(1, scenario.points == 2 ? 20 : 2, 0.3f);
        m_plugin.setParameter(3, static_cast<float>(scenario.interpolation) + 0.5f * uniform());
        m_plugin.setParameter(4, static_cast<float>(scenario.lfoType));
        m_plugin.setParameter(0, 6.0f);
        m_plugin.setParameter(5, 0.3f);
        m_plugin.preProcess();
        m_plugin.preProcess();
    }

    // Runs host blocks of random length with changing tempo, note value,
    // speed, position and transport; returns the number of frames checked.
    long run(int hostBlocks)
    {
        long frames = 0;
        double ppq = -1.0 + 2.0 * uniform(); // may start in the pre-roll
        float tempo = 120.0f;
        for (int block = 0; block < hostBlocks; ++block) {
            changeSettings(tempo, ppq);
            int const hostFrames = 1 + static_cast<int>(m_random() % 1400u);
            bool const playing = m_random() % 5u != 0u;
            m_plugin.setTempoInBpm(tempo);
            m_plugin.setPpqPos(static_cast<float>(ppq));
            m_plugin.setAllowSync(playing);
            m_plugin.preProcess();
            for (int offset = 0; offset < hostFrames;) {
                int const n = std::min(hostFrames - offset, 1 + static_cast<int>(m_random() % 512u));
                checkSubBlock(n);
                if (::testing::Test::HasFailure()) {
                    return frames;
                }
                m_plugin.setAllowSync(false);
                offset += n;
                frames += n;
            }
            if (playing) {
                ppq += hostFrames * static_cast<double>(tempo) / 60.0 / 44100.0;
            }
        }
        return frames;
    }

private:
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); }

    int pointId(int wave, int point, int field) const
    {
        return Plugin::FIRST_POINT_PARAMETER + Plugin::PARAMETERS_PER_WAVE * wave + 3 * point + field;
    }

    // Points spread over the period mixing the three point kinds.
    void drawWave(int wave, int points, float shift)
    {
        for (int p = 0; p < Plugin::POINT_COUNT; ++p) {
            if (p < points) {
                m_plugin.setParameter(pointId(wave, p, 0), static_cast<float>(p) / static_cast<float>(points));
                m_plugin.setParameter(pointId(wave, p, 1),
                                      static_cast<float>(uniform()) * (1.0f - shift) + shift * 0.5f);
                m_plugin.setParameter(pointId(wave, p, 2), 0.25f * static_cast<float>(1 + (p + wave) % 3));
            } else {
                m_plugin.setParameter(pointId(wave, p, 2), 0.0f);
            }
        }
    }

    void changeSettings(float& tempo, double& ppq)
    {
        switch (m_random() % 12u) {
        case 0: {
            // Tempi from slow to the top octave (a "1/128" at 40000 BPM is
            // 21333 Hz, octave 11, where the blended modes fall back).
            float const tempi[] = {60.0f, 120.0f, 133.7f, 174.0f, 999.0f, 40000.0f};
            tempo = tempi[m_random() % 6u];
            break;
        }
        case 1:
            m_plugin.setParameter(0, static_cast<float>(m_random() % 18u));
            break;
        case 2:
            m_plugin.setParameter(5, m_random() % 4u == 0u ? 1.0f : static_cast<float>(uniform()));
            break;
        case 3:
            ppq = -0.5 + 64.0 * uniform(); // a jump, possibly into the pre-roll
            break;
        case 4:
            m_plugin.setParameter(1, static_cast<float>(m_random() % 2u));
            break;
        case 5:
            // A point edit: the waveform is recomputed over the next two blocks.
            m_plugin.setParameter(pointId(static_cast<int>(m_random() % 2u), 1, 1), static_cast<float>(uniform()));
            break;
        default:
            break;
        }
    }

    // The reference result of a host call: every input read before any
    // output is written, left output before right.
    void checkSubBlock(int n)
    {
        Layout const& layout = kLayouts[m_scenario.layout];
        std::vector<float> memory(4 * kSpan);
        for (float& value : memory) {
            value = static_cast<float>(2.0 * uniform() - 1.0);
        }
        std::vector<float> const inLeft(memory.begin() + layout.in0, memory.begin() + layout.in0 + n);
        std::vector<float> const inRight(memory.begin() + layout.in1, memory.begin() + layout.in1 + n);

        std::vector<float> lfo(Plugin::MAX_BLOCK_FRAMES);
        bool const modulated = m_reference.process(*m_plugin.getOsc(), n, lfo.data());
        ASSERT_TRUE(modulated);
        std::vector<float> expected = memory;
        std::vector<float> expectedLeft(static_cast<size_t>(n));
        std::vector<float> expectedRight(static_cast<size_t>(n));
        hxtest::referencePan(lfo.data(), inLeft.data(), inRight.data(), expectedLeft.data(), expectedRight.data(), n,
                             m_globals.getAudioMath()->getSqrt2());
        std::copy(expectedLeft.begin(), expectedLeft.end(), expected.begin() + layout.out0);
        std::copy(expectedRight.begin(), expectedRight.end(), expected.begin() + layout.out1);

        float* base = memory.data();
        m_plugin.processInnerLoop(base + layout.in0, base + layout.in1, base + layout.out0, base + layout.out1, n);

        for (size_t k = 0; k < memory.size(); ++k) {
            ASSERT_EQ(bitsOf(memory[k]), bitsOf(expected[k])) << "float " << k << ", " << n << " frames";
        }
        hx::Osc* osc = m_plugin.getOsc();
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(bitsOf(osc->m_outPort->getChannel(0)[i]), bitsOf(lfo[static_cast<size_t>(i)])) << "lfo " << i;
        }
    }

    Scenario m_scenario;
    std::mt19937 m_random;
    hx::Globals m_globals;
    hxtest::RecordingMirror m_mirror;
    Plugin m_plugin{&m_globals};
    hxtest::ReferenceOsc m_reference;
};

TEST(PluginGolden, OutputBitsMatchTheReferenceInEveryModeAndLayout)
{
    for (int interpolation = 0; interpolation <= 4; ++interpolation) {
        for (int lfoType : {0, 1}) {
            for (int points : {2, 20}) {
                for (int layout = 0; layout < static_cast<int>(std::size(kLayouts)); ++layout) {
                    SCOPED_TRACE(::testing::Message() << "mode " << interpolation << ", type " << lfoType << ", "
                                                      << points << " points, " << kLayouts[layout].name);
                    GoldenRun run({interpolation, lfoType, points, layout});
                    long const frames = run.run(60);
                    ASSERT_FALSE(::testing::Test::HasFailure());
                    EXPECT_GT(frames, 20000);
                }
            }
        }
    }
}

} // namespace
