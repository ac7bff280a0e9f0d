// The pan stage's output, bit for bit, against the reviewed implementation's
// loop, kept frozen in tests/support/ReferencePan.h to guard later speed
// work, over control values inside and far
// outside -1..1, non-finite ones included, for every block length and with
// input and output in one buffer or apart.

#include "audio/base/AudioNode.h"
#include "audio/modulation/PanModulation.h"
#include "audio/other/AudioMath.h"
#include "shared/Globals.h"
#include "support/ReferencePan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Comparing bit patterns tells -0 from 0 and NaN from NaN, where float == would not; memcpy reads
// the bits without breaking aliasing rules.
uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(PanModulationGolden, OutputBitsMatchTheReference)
{
    // Entries 6 to 12 are the huge, tiny and non-finite values used for audio samples below.
    float const specials[] = {0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              1.5f,
                              -3.0f,
                              1e30f,
                              -1e30f,
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    // Both buffer layouts are run, each with its own node graph and seed.
    for (bool inPlace : {false, true}) {
        hx::Globals globals;
        hx::AudioNode root(&globals, nullptr);
        hx::AudioNode source(&globals, &root);
        hx::PanModulation pan(&globals, &root);
        hx::Port<float>* mod = source.createOutPort(1, 512);
        hx::Port<float>* audio = source.createOutPort(2, 512);
        hx::Port<float>* rootOut = root.createOutPort(2, 512);
        mod->connect(pan.m_inPortMod, true);
        mod->setModulated(true);
        // Connecting the audio feeder to the root's out port first makes the pan's audio input and
        // its output share one buffer; the assertion below checks which layout was built.
        if (inPlace) {
            audio->connect(rootOut, true);
        }
        audio->connect(pan.m_inPortAudio, true);
        pan.m_outPort->connect(rootOut, true);
        ASSERT_EQ(inPlace, pan.m_inPortAudio->getChannel(0) == pan.m_outPort->getChannel(0));

        std::mt19937 random(inPlace ? 7u : 8u);
        std::uniform_real_distribution<float> control(-1.2f, 1.2f);
        std::uniform_real_distribution<float> signal(-1.0f, 1.0f);
        std::vector<float> left(512);
        std::vector<float> right(512);
        std::vector<float> expectedLeft(512);
        std::vector<float> expectedRight(512);
        for (int block = 0; block < 600; ++block) {
            // The first 512 blocks cover every length from 1 to 512 once; the remaining 88 take
            // random lengths.
            int const n = block < 512 ? block + 1 : 1 + static_cast<int>(random() % 512u);
            float* m = mod->getChannel(0);
            for (int i = 0; i < n; ++i) {
                // About one sample in eight takes any special value, NaN included; the rest are
                // uniform in -1.2..1.2, a little outside the valid range.
                m[i] =
                    random() % 8u == 0u ? specials[random() % (sizeof specials / sizeof specials[0])] : control(random);
                // Non-finite input only beside a finite control, so that a
                // single NaN operand decides the result's bits.
                bool const special = std::isfinite(m[i]) && random() % 16u == 0u;
                // random() % 7 gives 0..6, so only entries 6..12 are chosen.
                left[static_cast<size_t>(i)] = special ? specials[6 + random() % 7u] : signal(random);
                right[static_cast<size_t>(i)] = special ? specials[6 + random() % 7u] : signal(random);
            }
            std::copy(left.begin(), left.begin() + n, pan.m_inPortAudio->getChannel(0));
            std::copy(right.begin(), right.begin() + n, pan.m_inPortAudio->getChannel(1));
            // The reference reads the separate left and right copies, so it still sees the input
            // after process has overwritten a shared buffer in place.
            hxtest::referencePan(m, left.data(), right.data(), expectedLeft.data(), expectedRight.data(), n,
                                 globals.getAudioMath()->getSqrt2());
            pan.process(n);
            for (int i = 0; i < n; ++i) {
                size_t const k = static_cast<size_t>(i);
                // ASSERT stops at the first differing frame, and the message reports the control
                // and input that produced it.
                ASSERT_EQ(bitsOf(pan.m_outPort->getChannel(0)[i]), bitsOf(expectedLeft[k]))
                    << "left, block " << block << ", frame " << i << ", m " << m[i] << ", in " << left[k];
                ASSERT_EQ(bitsOf(pan.m_outPort->getChannel(1)[i]), bitsOf(expectedRight[k]))
                    << "right, block " << block << ", frame " << i << ", m " << m[i] << ", in " << right[k];
            }
        }
    }
}

} // namespace
