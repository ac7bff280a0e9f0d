/*
 * Drives the oscillator and pan stage from OscTestRig with the process-wide counter armed
 * throughout. The inputs are every combination of 5 type values, 8 interpolation values and 8
 * hostile values, each over four block lengths, followed by a note-on and four more blocks.
 */
#include "audio/base/AudioNode.h"
#include "audio/modulation/PanModulation.h"
#include "audio/other/OscTestRig.h"
#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The oscillator and the pan stage run on the audio thread: whatever the
// mode, variant, speed type, synchronisation or hostile input, they allocate
// nothing.
TEST(OscRealtime, ProcessingAllocatesNothing)
{
    hxtest::OscRig rig;
    rig.connectModulation(true, true);
    // Over 512 samples the pitch input ramps from 0.5 to 1.011 and the position input from -0.02
    // to 0.0311.
    float* pm = rig.source.pitch->getChannel(0);
    float* qm = rig.source.position->getChannel(0);
    for (int i = 0; i < 512; ++i) {
        pm[i] = 0.5f + 0.001f * static_cast<float>(i);
        qm[i] = 0.0001f * static_cast<float>(i) - 0.02f;
    }
    hx::PanModulation pan(&rig.globals, &rig.root);
    hx::Port<float>* audio = rig.source.createOutPort(2, 512);
    audio->connect(pan.m_inPortAudio, true);
    rig.osc.m_outPort->connect(pan.m_inPortMod, true);

    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Mixes in-range, non-integer (2.9), negative, huge and NaN inputs.
    float const hostile[] = {0.0f, 1.0f, 2.0f, 2.9f, 4.0f, -3.0f, 1e9f, nan};
    hxtest::AllocationCounter::arm();
    int calls = 0;
    for (float type : {0.0f, 1.0f, 2.0f, 7.0f, nan}) {
        for (float interpolation : hostile) {
            for (float value : hostile) {
                rig.osc.m_inPortType->setValue(type);
                rig.osc.m_inPortInterpolation->setValue(interpolation);
                // One value is scaled into loop length, speed, tempo and position together, so NaN
                // or 1e9 reaches all of them in the same call.
                rig.osc.m_inPortLoopLength->setValue(value * 5.0f);
                rig.osc.m_inPortSpeed->setValue(value * 0.3f);
                rig.timeInfo.setTempoInBpm(value * 400.0f);
                rig.timeInfo.setPpqPos(value * 3.3f);
                rig.timeInfo.setAllowSync(true);
                // Sync is allowed only on the first of the four calls, because it is switched off
                // after each one. That gives 5 × 8 × 8 × 4 = 1280 counted calls.
                for (int n : {512, 64, 1, 100}) {
                    rig.osc.process(n);
                    pan.process(n);
                    rig.timeInfo.setAllowSync(false);
                    ++calls;
                }
            }
        }
    }
    // After the loops, type, interpolation and value are all NaN, the last entry of each list, so
    // this note-on runs under the most hostile settings.
    rig.osc.noteOn(60, 700);
    for (int i = 0; i < 4; ++i) {
        rig.osc.process(512);
    }
    std::size_t const allocations = hxtest::AllocationCounter::disarm();
    EXPECT_EQ(allocations, 0u) << "over " << calls << " calls";
}

} // namespace
