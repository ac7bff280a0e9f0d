/*
 * Builds a small chain of library nodes (envelope into multiplier and mixer, mixer into scaler and
 * toggle, scaler into adder) plus a half-band filter. It then counts allocations over 400 blocks
 * of 512 samples. The counted window also covers the parameter writes and the first process call
 * of every node.
 */
#include "audio/other/Add2Stereo.h"
#include "audio/other/CHalfBandFilter.h"
#include "audio/other/Eg.h"
#include "audio/other/Mixer.h"
#include "audio/other/Mult2Arrays.h"
#include "audio/other/StereoMultScaled.h"
#include "audio/other/Toggle2Ins.h"
#include "realtime/AllocationCounter.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

namespace {

// Every node is built and its ports set up before counting; first use of a
// port inside process must not allocate either, so nothing is processed
// before the count starts.
TEST(NodeLibraryAllocation, ProcessingAllocatesNothing)
{
    hx::Globals globals;
    hx::AudioNode root(&globals, nullptr);
    hx::Eg eg(&globals, &root);
    hx::Mixer mixer(&globals, &root);
    hx::Add2Stereo add(&globals, &root);
    hx::Mult2Arrays mult(&globals, &root);
    hx::StereoMultScaled scaled(&globals, &root);
    hx::Toggle2Ins toggle(&globals, &root);
    CHalfBandFilter halfBand(12, true);

    eg.m_outPort->connect(mult.m_inPort1, false);
    eg.m_outPort->connect(mixer.m_inPortAudio2, false);
    mixer.m_outPort->connect(scaled.m_inPortAudio, false);
    mixer.m_outPort->connect(toggle.m_inPortAudio1, false);
    scaled.m_outPort->connect(add.m_inPortAudio1, false);

    // Arming before the setters means a setter that allocates fails the test too.
    hxtest::AllocationCounter::arm();
    eg.m_inPortAttack->setValue(0.01f);
    eg.m_inPortHold->setValue(0.01f);
    eg.m_inPortDecay->setValue(0.01f);
    eg.m_inPortSustain->setValue(0.5f);
    eg.m_inPortRelease->setValue(0.05f);
    mult.m_inPort2->setModulated(true);
    mixer.m_inPortGain2->setValue(1.0f);
    mixer.m_inPortPan2->setValue(0.3f);
    double sink = 0.0;
    for (int block = 0; block < 400; ++block) {
        // Note-on comes at blocks 0, 100, 200 and 300, with note-off 50 blocks after each, so the
        // envelope passes through attack to release four times.
        if (block % 100 == 0) {
            eg.noteOn(0.9f, 17);
        }
        if (block % 100 == 50) {
            eg.noteOff(100);
        }
        eg.process(512);
        mult.process(512);
        mixer.process(512);
        scaled.process(512);
        add.process(512);
        // The toggle runs only while the mixer output reports itself modulated.
        if (mixer.m_outPort->isModulated()) {
            toggle.process(512);
        }
        float const* out = add.m_outPort->getChannel(0);
        for (int i = 0; i < 512; ++i) {
            // Every output sample goes through the half-band filter, so its per-sample path is
            // counted as well.
            sink += halfBand.process(out[i]);
        }
    }
    EXPECT_EQ(hxtest::AllocationCounter::disarm(), 0u);
    // NaN compares unequal to itself, so this also fails if the chain's output ever turned NaN.
    EXPECT_TRUE(sink == sink); // keeps the work observable
}

} // namespace
