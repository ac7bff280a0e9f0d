#include "audio/filter/FilterGroup.h"

#include "audio/filter/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

using hxtest::kBlock;
using hxtest::kPi;
using hxtest::kSampleRate;
using hxtest::Svf;

// A group wired into a host node as a graph would: audio, routing and output
// through the host's ports, the other controls written straight into the
// group's ports.
class FilterGroupTest : public ::testing::Test
{
protected:
    FilterGroupTest()
        : group(new hx::FilterGroup(&rig.globals, &rig.root))
        , audio(rig.root.createInPort(2, kBlock))
        , routing(rig.root.createInPort(1, 1))
        , out(rig.root.createOutPort(2, kBlock))
    {
        audio->connect(group->m_inPortAudio, true);
        routing->connect(group->m_inPortRouting, true);
        group->m_outPort->connect(out, true);
        for (int slot = 0; slot < 2; ++slot) {
            group->m_inPortVolume[slot]->setValue(0.5f);
            group->m_inPortPan[slot]->setValue(0.5f);
            for (int k = 0; k < 4; ++k) {
                group->m_inPortVolumeModIntensity[slot][k]->setValue(0.5f);
                group->m_inPortPanModIntensity[slot][k]->setValue(0.5f);
            }
        }
    }

    void setSlot(int slot, float type, float cutoff, float resonance)
    {
        group->m_inPortType[slot]->setValue(type);
        group->m_inPortCutoff[slot]->setValue(cutoff);
        group->m_inPortResonance[slot]->setValue(resonance);
    }

    hxtest::StereoGain gainAt(int frequencyHz) { return hxtest::measureGain(*group, audio, out, frequencyHz); }

    std::vector<float> processNoiseBlock(std::mt19937& rng)
    {
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (int c = 0; c < 2; ++c) {
            float* in = audio->getChannel(c);
            for (int i = 0; i < kBlock; ++i) {
                in[i] = noise(rng);
            }
        }
        audio->setModulated(true);
        group->process(kBlock);
        std::vector<float> result(out->getChannel(0), out->getChannel(0) + kBlock);
        result.insert(result.end(), out->getChannel(1), out->getChannel(1) + kBlock);
        return result;
    }

    hxtest::FilterRig rig;
    std::unique_ptr<hx::FilterGroup> group;
    hx::Port<float>* audio;
    hx::Port<float>* routing;
    hx::Port<float>* out;
};

double omegaOf(int hz)
{
    return 2.0 * kPi * hz / kSampleRate;
}

// Serial: slot 0 then slot 1, so the responses multiply. Same tolerance
// reasoning as for the single selector (1e-4 relative + 2e-6 absolute).
TEST_F(FilterGroupTest, SerialRoutingCascadesTheSlots)
{
    setSlot(0, 3.0f, 0.5f, 0.5f); // 12 dB low-pass, 951 Hz
    setSlot(1, 4.0f, 0.2f, 0.0f); // 12 dB high-pass, 164 Hz
    // Volume and pan belong to the parallel path only.
    group->m_inPortVolume[0]->setValue(0.1f);
    group->m_inPortPan[1]->setValue(1.0f);
    for (float route : {0.0f, 0.7f, -0.7f, std::numeric_limits<float>::quiet_NaN()}) {
        routing->setValue(route);
        for (int hz : {100, 500, 3000}) {
            group->reset();
            double const q0 = hxtest::svfQ(0.5f);
            std::complex<double> const h = hxtest::svfResponse(Svf::Low, hxtest::svfF(0.5f, q0), q0, omegaOf(hz)) *
                                           hxtest::svfResponse(Svf::High, hxtest::svfF(0.2f, 1.0), 1.0, omegaOf(hz));
            hxtest::StereoGain const gain = gainAt(hz);
            EXPECT_NEAR(gain.left, std::abs(h), 1e-4 * std::abs(h) + 2e-6) << route << " at " << hz;
            EXPECT_NEAR(gain.right, std::abs(h), 1e-4 * std::abs(h) + 2e-6) << route << " at " << hz;
        }
    }
}

// Parallel: both slots filter the input and are summed after their volume
// stages. A low-pass and a high-pass at the same cutoff with q = 1 sum to
// (f^2 z^-1 + (1 - z^-1)^2) / D, the notch; halving slot 1 (volume 0.25,
// gain 2 x 0.25) weights its term by 0.5.
TEST_F(FilterGroupTest, ParallelRoutingSumsTheSlots)
{
    setSlot(0, 3.0f, 0.5f, 0.0f);
    setSlot(1, 4.0f, 0.5f, 0.0f);
    double const f = hxtest::svfF(0.5f, 1.0);
    for (float route : {1.0f, 2.0f, -1.0f}) {
        routing->setValue(route);
        for (float volume1 : {0.5f, 0.25f}) {
            group->m_inPortVolume[1]->setValue(volume1);
            for (int hz : {300, 951, 4000}) {
                group->reset();
                double const w = omegaOf(hz);
                std::complex<double> const h = hxtest::svfResponse(Svf::Low, f, 1.0, w) +
                                               2.0 * volume1 * hxtest::svfResponse(Svf::High, f, 1.0, w);
                hxtest::StereoGain const gain = gainAt(hz);
                EXPECT_NEAR(gain.left, std::abs(h), 1e-4 * std::abs(h) + 2e-6) << route << " at " << hz;
                EXPECT_NEAR(gain.right, std::abs(h), 1e-4 * std::abs(h) + 2e-6) << route << " at " << hz;
            }
        }
    }
}

// A pan of 1 in the parallel path silences the left of that slot and raises
// its right by sqrt(2): with slot 1 bypassed and panned, the right channel is
// LP(x) + sqrt(2) x and the left LP(x).
TEST_F(FilterGroupTest, ParallelPanAppliesPerSlot)
{
    setSlot(0, 3.0f, 0.5f, 0.0f);
    setSlot(1, 0.0f, 0.5f, 0.0f);
    group->m_inPortPan[1]->setValue(1.0f);
    routing->setValue(1.0f);
    int const hz = 2000;
    double const f = hxtest::svfF(0.5f, 1.0);
    std::complex<double> const low = hxtest::svfResponse(Svf::Low, f, 1.0, omegaOf(hz));
    hxtest::StereoGain const gain = gainAt(hz);
    EXPECT_NEAR(gain.left, std::abs(low), 1e-4 * std::abs(low) + 2e-6);
    double const right = std::abs(low + std::sqrt(2.0));
    EXPECT_NEAR(gain.right, right, 1e-4 * right + 2e-6);
}

// The path not taken is not processed: the parallel filters continue after a
// serial detour exactly as if the detour had never happened.
TEST_F(FilterGroupTest, PathNotTakenKeepsItsState)
{
    setSlot(0, 8.0f, 0.4f, 0.7f);
    setSlot(1, 5.0f, 0.6f, 0.3f);

    std::mt19937 rngA(21), rngB(21), rngDetour(99);
    routing->setValue(1.0f);
    std::vector<float> const first = processNoiseBlock(rngA);
    routing->setValue(0.0f);
    processNoiseBlock(rngDetour);
    routing->setValue(1.0f);
    std::vector<float> const resumed = processNoiseBlock(rngA);

    group->reset();
    std::vector<float> const firstAgain = processNoiseBlock(rngB);
    std::vector<float> const uninterrupted = processNoiseBlock(rngB);
    EXPECT_EQ(first, firstAgain);
    EXPECT_EQ(resumed, uninterrupted);
}

TEST_F(FilterGroupTest, BadControlsFinishWithFiniteOutput)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    std::mt19937 rng(4);
    for (float route : {0.0f, 1.0f, nan, inf, -inf}) {
        for (float type : {nan, -7.0f, 11.0f, inf, 1e30f}) {
            for (float cutoff : {1.2f, 40.0f, inf, nan}) {
                routing->setValue(route);
                setSlot(0, type, cutoff, 0.5f);
                setSlot(1, 10.0f - type, cutoff, 1.0f);
                for (int block = 0; block < 3; ++block) {
                    for (float sample : processNoiseBlock(rng)) {
                        ASSERT_TRUE(std::isfinite(sample))
                            << "routing " << route << " type " << type << " cutoff " << cutoff;
                    }
                }
            }
        }
    }
}

using FilterGroupDeathTest = FilterGroupTest;

// The audio input and the output are wired to the inner nodes, so they count
// as connected from construction on; the routing port is the one a graph can
// forget.
TEST_F(FilterGroupDeathTest, UnwiredRoutingIsAsserted)
{
    hxtest::FilterRig bare;
    hx::FilterGroup unwired(&bare.globals, &bare.root);
    EXPECT_DEATH(unwired.process(kBlock), "failed assertion `m_inPortRouting->isConnected\\(\\)'");
}

} // namespace
