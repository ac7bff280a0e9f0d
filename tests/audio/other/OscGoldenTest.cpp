// The oscillator's output and phase, bit for bit, against the reviewed
// implementation's algorithm, kept frozen in tests/support/ReferenceOsc.h to
// guard later speed work, in all twenty
// combinations of interpolation mode and modulation variant, which the
// product graph alone cannot reach, and at sample rates where a step spans
// more than a whole table.

#include "audio/other/OscTestRig.h"

#include "audio/other/AudioMath.h"
#include "support/ReferenceOsc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using hxtest::OscRig;

uint64_t bitsOf(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Runs the oscillator and the frozen reference side by side for 400 calls of random length. One
// seeded generator draws every control change and signal, so any failing run can be replayed from
// its seed.
void runAgainstReference(int mode, bool pitch, bool position, float sampleRate, uint32_t seed)
{
    OscRig rig;
    rig.globals.getAudioMath()->setSamplerate(sampleRate);
    rig.connectModulation(pitch, position);
    rig.osc.m_inPortInterpolation->setValue(static_cast<float>(mode));
    hxtest::ReferenceOsc reference(rig.globals.getAudioMath());
    std::mt19937 random(seed);
    auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };

    std::vector<float> expected(512);
    for (int call = 0; call < 400; ++call) {
        // Cases 0 to 4 each change one setting or the modulation flags. Case 5 falls to default
        // and changes nothing, so about one call in six repeats the previous settings.
        switch (random() % 6u) {
        case 0:
            // Speeds across all twelve octaves.
            rig.setBeatSpeed(std::exp(uniform(std::log(0.05), std::log(21000.0))));
            break;
        case 1:
            rig.osc.m_inPortType->setValue(1.0f);
            rig.osc.m_inPortSpeed->setValue(static_cast<float>(uniform(0.0, 1.0)));
            break;
        case 2:
            rig.osc.m_inPortType->setValue(0.0f);
            // Indexes 0 to 17 cover all eighteen loop-length entries. Host positions start at -1,
            // so negative pre-roll positions are exercised too.
            rig.osc.m_inPortLoopLength->setValue(static_cast<float>(random() % 18u));
            rig.timeInfo.setPpqPos(static_cast<float>(uniform(-1.0, 100.0)));
            rig.timeInfo.setAllowSync(true);
            break;
        case 3:
            rig.osc.m_inPortType->setValue(2.0f);
            rig.osc.m_inPortTranspose->setValue(static_cast<float>(uniform(0.0, 1.0)));
            break;
        case 4:
            // The variant changes between calls: the flags come and go.
            rig.source.pitch->setModulated(random() % 2u == 0u);
            rig.source.position->setModulated(random() % 2u == 0u);
            break;
        default:
            break;
        }
        float* pitchSignal = rig.source.pitch->getChannel(0);
        float* positionSignal = rig.source.position->getChannel(0);
        for (int i = 0; i < 512; ++i) {
            // Fresh pitch (0..3) and position (-0.3..0.3) signals are written on every call,
            // across all 512 samples whatever n is.
            pitchSignal[i] = static_cast<float>(uniform(0.0, 3.0));
            positionSignal[i] = static_cast<float>(uniform(-0.3, 0.3));
        }

        int const n = 1 + static_cast<int>(random() % 512u);
        // The expected block is computed before rig.osc.process runs, so both see the same inputs;
        // sync is then cleared and applies only to the call that set it.
        bool const modulated = reference.process(rig.osc, n, expected.data());
        rig.osc.process(n);
        rig.timeInfo.setAllowSync(false);

        // The modulated flag the reference returns must match the output port's flag, including
        // calls that write no signal.
        ASSERT_EQ(rig.osc.m_outPort->isModulated(), modulated) << "call " << call;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(bitsOf(rig.output()[i]), bitsOf(expected[static_cast<size_t>(i)]))
                << "call " << call << ", sample " << i << " of " << n;
        }
        // Phase and octave are compared after every call, so a drift is reported on the call where
        // it starts.
        ASSERT_EQ(bitsOf(rig.osc.positionWave()), bitsOf(reference.positionWave())) << "call " << call;
        ASSERT_EQ(rig.osc.oktave(), reference.oktave()) << "call " << call;
    }
}

TEST(OscGolden, EveryModeAndVariantMatchesTheReferenceBits)
{
    // 44.1 kHz; 48 kHz; and 200 Hz, where a fast step exceeds a whole table.
    for (float sampleRate : {44100.0f, 48000.0f, 200.0f}) {
        for (int mode = 0; mode <= 4; ++mode) {
            // Bit 0 of the variant switches pitch modulation and bit 1 switches position
            // modulation, giving five modes times four variants at each rate.
            for (int variant = 0; variant < 4; ++variant) {
                bool const pitch = (variant & 1) != 0;
                bool const position = (variant & 2) != 0;
                SCOPED_TRACE(::testing::Message() << "rate " << sampleRate << ", mode " << mode << ", pitch " << pitch
                                                  << ", position " << position);
                // Each run gets a distinct seed; mode 2, variant 3 at 48000 Hz gives 2030 + 48000
                // = 50030.
                runAgainstReference(mode, pitch, position, sampleRate,
                                    static_cast<uint32_t>(1000 * mode + 10 * variant) +
                                        static_cast<uint32_t>(sampleRate));
                // An ASSERT inside the helper only returns from the helper, so this check stops
                // the test at the first failing combination.
                ASSERT_FALSE(::testing::Test::HasFailure());
            }
        }
    }
}

} // namespace
