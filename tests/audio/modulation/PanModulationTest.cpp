#include "audio/modulation/PanModulation.h"
#include "audio/base/AudioNode.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kSqrt2 = 1.41421353816986083984375f; // sqrt(2) rounded to float

// The pan node beside a source of a control signal and a stereo signal.
struct PanRig
{
    // inPlace: the source's audio output is the parent's out buffer, which
    // the pan node also writes, so its input and output are one buffer.
    explicit PanRig(bool inPlace)
        : globals()
        , root(&globals, nullptr)
        , source(&globals, &root)
        , pan(&globals, &root)
    {
        mod = source.createOutPort(1, 512);
        audio = source.createOutPort(2, 512);
        rootOut = root.createOutPort(2, 512);
        mod->connect(pan.m_inPortMod, true);
        mod->setModulated(true);
        if (inPlace) {
            audio->connect(rootOut, true);
        }
        audio->connect(pan.m_inPortAudio, true);
        pan.m_outPort->connect(rootOut, true);
    }

    hx::Globals globals;
    hx::AudioNode root;
    hx::AudioNode source;
    hx::PanModulation pan;
    hx::Port<float>* mod;
    hx::Port<float>* audio;
    hx::Port<float>* rootOut;
};

double input(int channel, int i)
{
    return (channel == 0 ? 0.25 : -0.5) + 0.001 * i;
}

TEST(PanModulation, EqualPowerLawPerSample)
{
    struct Case
    {
        float m;
        double p; // (m + 1) / 2 clamped to 0..1
    };
    Case const cases[] = {{0.0f, 0.5}, {1.0f, 1.0},  {-1.0f, 0.0},  {0.5f, 0.75},
                          {1.5f, 1.0}, {-3.0f, 0.0}, {-0.5f, 0.25}, {0.1f, 0.55}};
    for (bool inPlace : {false, true}) {
        PanRig rig(inPlace);
        ASSERT_EQ(inPlace, rig.pan.m_inPortAudio->sharesStorageWith(rig.pan.m_outPort));
        int const n = sizeof(cases) / sizeof(cases[0]);
        for (int i = 0; i < n; ++i) {
            rig.mod->getChannel(0)[i] = cases[i].m;
            rig.audio->getChannel(0)[i] = static_cast<float>(input(0, i));
            rig.audio->getChannel(1)[i] = static_cast<float>(input(1, i));
        }
        rig.pan.process(n);
        float const* left = rig.rootOut->getChannel(0);
        float const* right = rig.rootOut->getChannel(1);
        for (int i = 0; i < n; ++i) {
            // Gains sqrt(2p) and sqrt(2(1 - p)); float sqrt(2) and float
            // products keep them within a few ulps of the exact values.
            double const gainLeft = std::sqrt(2.0 * cases[i].p);
            double const gainRight = std::sqrt(2.0 * (1.0 - cases[i].p));
            EXPECT_NEAR(left[i], gainLeft * static_cast<float>(input(0, i)), 3e-7) << "m " << cases[i].m;
            EXPECT_NEAR(right[i], gainRight * static_cast<float>(input(1, i)), 3e-7) << "m " << cases[i].m;
        }
        // Exact at the centre and the extremes, clamped beyond them.
        EXPECT_EQ(left[0], static_cast<float>(input(0, 0)));
        EXPECT_EQ(right[0], static_cast<float>(input(1, 0)));
        for (int i : {1, 4}) {
            EXPECT_EQ(left[i], kSqrt2 * static_cast<float>(input(0, i))) << "m " << cases[i].m;
            EXPECT_EQ(right[i], 0.0f) << "m " << cases[i].m;
        }
        for (int i : {2, 5}) {
            EXPECT_EQ(left[i], 0.0f) << "m " << cases[i].m;
            EXPECT_EQ(right[i], kSqrt2 * static_cast<float>(input(1, i))) << "m " << cases[i].m;
        }
    }
}

TEST(PanModulation, GainsAtTheListedControlValues)
{
    PanRig rig(false);
    float const controls[] = {0.0f, 1.0f, -1.0f, 0.5f};
    float const expectedLeft[] = {1.0f, 1.4142135f, 0.0f, 1.2247448f};
    float const expectedRight[] = {1.0f, 0.0f, 1.4142135f, 0.70710677f};
    for (int i = 0; i < 4; ++i) {
        rig.mod->getChannel(0)[i] = controls[i];
        rig.audio->getChannel(0)[i] = 1.0f;
        rig.audio->getChannel(1)[i] = 1.0f;
    }
    rig.pan.process(4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.rootOut->getChannel(0)[i], expectedLeft[i]) << "m " << controls[i];
        EXPECT_EQ(rig.rootOut->getChannel(1)[i], expectedRight[i]) << "m " << controls[i];
        // The squared gains add up to 2 (to float rounding).
        double const l = rig.rootOut->getChannel(0)[i];
        double const r = rig.rootOut->getChannel(1)[i];
        EXPECT_NEAR(l * l + r * r, 2.0, 1e-6);
    }
    EXPECT_FALSE(rig.pan.m_outPort->isModulated()); // left as it was
}

TEST(PanModulationDeathTest, ControlInputMustBeWiredAndCarryASignal)
{
    {
        hx::Globals globals;
        hx::AudioNode root(&globals, nullptr);
        hx::PanModulation pan(&globals, &root);
        EXPECT_DEATH(pan.process(8), "failed assertion `m_inPortMod->isConnected\\(\\)'");
    }
    {
        PanRig rig(false);
        rig.mod->setModulated(false);
        EXPECT_DEATH(rig.pan.process(8), "failed assertion `m_inPortMod->isModulated\\(\\)'");
    }
}

} // namespace
