/*
 * Compares each modulation node, bit for bit, with a float reference computed here from random
 * inputs. Draw takes every random value from one seeded generator, wires sources through
 * ModulationRig and returns their samples for the reference. Each test processes a random block
 * length, rebuilds the expected output in the node's operation order, then calls expectOutput or
 * expectStereo. wireQuillbend is shared by the three quillbend tests, and runMasterLfos covers
 * both two-LFO nodes through one template flag.
 */
#include "audio/modulation/CutoffModulation.h"
#include "audio/modulation/GlobalPitchModulation.h"
#include "audio/modulation/GlobalPitchModulationMasterLfos.h"
#include "audio/modulation/QuillbendCutoffModulation.h"
#include "audio/modulation/QuillbendPanModulation.h"
#include "audio/modulation/QuillbendVolumeModulation.h"
#include "audio/modulation/VolumeModulation.h"
#include "audio/modulation/VolumeModulationMasterLfos.h"

#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Each node against its formulas written out literally in float, in the
// order they are written (a x s + 1 - i is ((a x s) + 1) - i, a x b x c is
// (a x b) x c), for random sources, intensities and block lengths. The build
// keeps every float operation as written (no contraction into fused
// multiply-adds), so node and reference must agree bit for bit: EXPECT_EQ,
// no tolerance. Controls are drawn a little beyond 0..1 too, since finite
// values out of range are used as they are.

namespace {

using hxtest::ModulationRig;
using hxtest::Source;

// Random trials per test. The seeds are fixed, so every run draws the same inputs.
int const TRIALS = 600;
// Buffer length per channel, and the longest block that can be drawn.
int const SIZE = 512;

// All draws come in sequence from one mt19937, so the seed fixes every trial. Inserting or
// reordering a draw shifts every later value and changes which branches the trials reach.
class Draw
{
public:
    explicit Draw(unsigned seed)
        : m_rng(seed)
    {
    }

    // A control: often one of the values the nodes treat specially (off,
    // full, zero), else anywhere in -0.25..1.25.
    float control()
    {
        // Stored 0, 0.5 and 1 are the intensities -1, 0 and +1, the values the nodes branch on
        // exactly. Drawing them 30% of the time makes those branches come up often.
        static float const special[] = {0.0f, 0.5f, 1.0f};
        if (uniform(0.0f, 1.0f) < 0.3f) {
            return special[std::uniform_int_distribution<int>(0, 2)(m_rng)];
        }
        // Reaches 0.25 past each end, which bipolar maps to -1.5..1.5.
        return uniform(-0.25f, 1.25f);
    }
    // Builds a fresh distribution on each call over [low, high); only the generator carries state.
    float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_rng); }
    bool chance(float p) { return uniform(0.0f, 1.0f) < p; }
    // Inclusive, so blocks run from 1 to 512 samples.
    int length() { return std::uniform_int_distribution<int>(1, SIZE)(m_rng); }
    long velocity() { return std::uniform_int_distribution<long>(0, 127)(m_rng); }

    // A wired source with random samples in low..high, live or not.
    std::vector<float> signal(ModulationRig& rig, hx::Port<float>* in, float low, float high, bool& live)
    {
        // Live 70% of the time. The rest are wired but left unflagged, and the reference treats
        // them as not live.
        live = chance(0.7f);
        // Wires the input to a feeder port; the loop below overwrites the feeder's samples on
        // every channel the input has.
        hx::Port<float>* feeder = rig.signal(in, Source::live(0.0f));
        // A channel-major copy: channel c starts at c x SIZE, which is why the stereo tests read
        // the right channel at SIZE + k.
        std::vector<float> samples(static_cast<size_t>(SIZE) * static_cast<size_t>(in->getChannelCount()));
        for (int c = 0; c < in->getChannelCount(); ++c) {
            float* out = feeder->getChannel(static_cast<unsigned>(c));
            for (int k = 0; k < SIZE; ++k) {
                out[k] = uniform(low, high);
                samples[static_cast<size_t>(c * SIZE + k)] = out[k];
            }
        }
        // The flag is set last, so an unflagged source still carries random samples. A node that
        // read them despite the flag would disagree with the reference.
        feeder->setModulated(live);
        return samples;
    }

private:
    std::mt19937 m_rng;
};

// Maps a stored intensity to its bipolar form: 0 gives -1, 0.5 gives 0, 1 gives +1 and 1.25 gives
// 1.5.
float bipolar(float stored)
{
    return 2.0f * stored - 1.0f;
}

// The output as the node's convention defines it: sample 0 alone when the
// flag is clear, else samples 0 .. n - 1.
void expectOutput(hx::Port<float>* out, bool expectedFlag, std::vector<float> const& expected, int n, int trial)
{
    ASSERT_EQ(out->isModulated(), expectedFlag) << "trial " << trial;
    // With the flag clear only sample 0 is compared, whatever the node left in samples 1 onward.
    int const valid = expectedFlag ? n : 1;
    float const* got = out->getChannel(0);
    for (int k = 0; k < valid; ++k) {
        ASSERT_EQ(got[k], expected[static_cast<size_t>(k)]) << "trial " << trial << " sample " << k;
    }
}

// Reference for CutoffModulation, built in the node's order: the velocity factor, the first and
// then the second envelope, the LFO pair, the multiplier, and finally the upper bound.
TEST(ModulationFormulaBitExact, CutoffModulation)
{
    Draw draw(101);
    for (int trial = 0; trial < TRIALS; ++trial) {
        ModulationRig rig;
        hx::CutoffModulation node(rig.globals(), rig.parent());
        float const base = draw.control();
        float const vi = draw.control();
        float const e1s = draw.control();
        float const e2s = draw.control();
        float const l1s = draw.control();
        float const l2s = draw.control();
        rig.control(node.m_inPortValue, base);
        rig.control(node.m_inPortVelocityIntensity, vi);
        rig.control(node.m_inPortEg1Intensity, e1s);
        rig.control(node.m_inPortEg2Intensity, e2s);
        rig.control(node.m_inPortLfo1Intensity, l1s);
        rig.control(node.m_inPortLfo2Intensity, l2s);
        bool eg1 = false, eg2 = false, lfo1 = false, lfo2 = false, hasMult = false;
        std::vector<float> const s1 = draw.signal(rig, node.m_inPortEg1, 0.0f, 1.0f, eg1);
        std::vector<float> const s2 = draw.signal(rig, node.m_inPortEg2, 0.0f, 1.0f, eg2);
        std::vector<float> const L1 = draw.signal(rig, node.m_inPortLfo1, -1.0f, 1.0f, lfo1);
        std::vector<float> const L2 = draw.signal(rig, node.m_inPortLfo2, -1.0f, 1.0f, lfo2);
        std::vector<float> const mult = draw.signal(rig, node.m_inPortMult, 0.0f, 2.0f, hasMult);
        long const velocity = draw.velocity();
        int const n = draw.length();
        // noteOn runs before process so that the velocity factor applies to this block.
        node.noteOn(velocity);
        node.process(n);

        // The velocity factor.
        float const i = bipolar(vi);
        float const v = static_cast<float>(velocity) / 127.0f;
        // Stored 1 at velocity 0 gives i = 1, v = 0 and a factor of 1 x (0 - 1) + 1 = 0. Stored 0
        // at velocity 0 gives i = -1 and a factor of -1 x 0 + 1 = 1.
        float const velocityFactor = i > 0.0f ? i * (v - 1.0f) + 1.0f : i * v + 1.0f;

        float const e1 = bipolar(e1s);
        float const e2 = bipolar(e2s);
        float const l1 = bipolar(l1s);
        float const l2 = bipolar(l2s);
        std::vector<float> o(SIZE, 0.0f);
        bool signal = false;
        // A full positive intensity on an envelope that is not live forces an unmodulated 0, ahead
        // of every other source; o is still all zeros here.
        if ((e1 == 1.0f && !eg1) || (e2 == 1.0f && !eg2)) {
            expectOutput(node.m_outPort, false, o, n, trial);
            continue;
        }
        // The constant starts as base times the velocity factor, e.g. 0.8 x 0.5 = 0.4.
        o[0] = base * velocityFactor;
        if (e1 != 0.0f) {
            if (eg1) {
                float const o0 = o[0];
                for (int k = 0; k < n; ++k) {
                    // A positive intensity uses (e s + 1) - e and a negative one e s + 1; each
                    // sample scales the constant o0.
                    o[k] = e1 > 0.0f ? o0 * (e1 * s1[k] + 1.0f - e1) : o0 * (e1 * s1[k] + 1.0f);
                }
                signal = true;
            } else if (e1 > 0.0f) {
                o[0] *= 1.0f - e1;
            }
        }
        if (e2 != 0.0f) {
            if (eg2) {
                float const o0 = o[0];
                for (int k = 0; k < n; ++k) {
                    // If the first envelope already made a signal, each sample is scaled;
                    // otherwise scaling starts from the constant.
                    float const ok = signal ? o[k] : o0;
                    o[k] = e2 > 0.0f ? ok * (e2 * s2[k] + 1.0f - e2) : ok * (e2 * s2[k] + 1.0f);
                }
                signal = true;
            } else if (e2 > 0.0f) {
                // Scales all n samples when a signal exists, otherwise only the constant in sample
                // 0.
                for (int k = 0; k < (signal ? n : 1); ++k) {
                    o[k] *= 1.0f - e2;
                }
            }
        }
        // An LFO counts only when it is live and its intensity is nonzero, so an unflagged LFO is
        // ignored even at full intensity.
        bool const apply1 = l1 != 0.0f && lfo1;
        bool const apply2 = l2 != 0.0f && lfo2;
        bool wrote = false;
        if (apply1 || apply2) {
            float const o0 = o[0];
            for (int k = 0; k < n; ++k) {
                float const ok = signal ? o[k] : o0;
                if (apply1 && apply2) {
                    // The two LFO terms are multiplied together first and then by the running
                    // value, matching the node's grouping.
                    o[k] = (l1 * L1[k] + 1.0f) * (l2 * L2[k] + 1.0f) * ok;
                } else if (apply1) {
                    o[k] = (l1 * L1[k] + 1.0f) * ok;
                } else {
                    o[k] = (l2 * L2[k] + 1.0f) * ok;
                }
            }
            signal = true;
            wrote = true;
        }
        if (hasMult) {
            float const o0 = o[0];
            for (int k = 0; k < n; ++k) {
                o[k] = (signal ? o[k] : o0) * mult[k];
            }
            signal = true;
            wrote = true;
        }
        // The bound to 1 applies only when an LFO or the multiplier wrote. Outputs from envelopes
        // alone, or the plain constant, keep values above 1.
        if (wrote) {
            for (int k = 0; k < n; ++k) {
                o[k] = o[k] > 1.0f ? 1.0f : o[k];
            }
        }
        expectOutput(node.m_outPort, signal, o, n, trial);
    }
}

// Reference for VolumeModulation on random audio. The envelope intensities are used as stored and
// the LFO intensities in bipolar form. With live audio the output is always flagged.
TEST(ModulationFormulaBitExact, VolumeModulation)
{
    Draw draw(202);
    for (int trial = 0; trial < TRIALS; ++trial) {
        ModulationRig rig;
        hx::VolumeModulation node(rig.globals(), rig.parent());
        float const a = draw.control();
        float const b = draw.control();
        float const l1s = draw.control();
        float const l2s = draw.control();
        float const l1 = bipolar(l1s);
        float const l2 = bipolar(l2s);
        rig.control(node.m_inPortEg1Intensity, a);
        rig.control(node.m_inPortEg2Intensity, b);
        rig.control(node.m_inPortLfo1Intensity, l1s);
        rig.control(node.m_inPortLfo2Intensity, l2s);
        bool audio = false, eg1 = false, eg2 = false, lfo1 = false, lfo2 = false, hasMult = false;
        std::vector<float> const x = draw.signal(rig, node.m_inPortAudio, -1.0f, 1.0f, audio);
        std::vector<float> e1 = draw.signal(rig, node.m_inPortEg1, 0.0f, 1.0f, eg1);
        std::vector<float> e2 = draw.signal(rig, node.m_inPortEg2, 0.0f, 1.0f, eg2);
        std::vector<float> const L1 = draw.signal(rig, node.m_inPortLfo1, -1.0f, 1.0f, lfo1);
        std::vector<float> const L2 = draw.signal(rig, node.m_inPortLfo2, -1.0f, 1.0f, lfo2);
        std::vector<float> const mult = draw.signal(rig, node.m_inPortMult, 0.0f, 2.0f, hasMult);
        int const n = draw.length();
        float* out = node.m_outPort->getChannel(0);
        // Prefilled so that an unmodulated case can show that nothing was written.
        std::fill(out, out + SIZE, 7.0f);
        node.process(n);

        // No live audio, or a stored envelope intensity of exactly 1 on an envelope that is not
        // live, means no output at all: the flag is clear and sample 0 still holds 7.
        if (!audio || (a == 1.0f && !eg1) || (b == 1.0f && !eg2)) {
            ASSERT_FALSE(node.m_outPort->isModulated()) << "trial " << trial;
            ASSERT_EQ(out[0], 7.0f) << "trial " << trial << ": nothing is written";
            continue;
        }
        // A missing source counts as 0.
        if (!eg1) {
            std::fill(e1.begin(), e1.end(), 0.0f);
        }
        if (!eg2) {
            std::fill(e2.begin(), e2.end(), 0.0f);
        }
        std::vector<float> o(SIZE, 0.0f);
        for (int k = 0; k < n; ++k) {
            // Intensities of exactly zero drop their factor, as the node's branches do. In the
            // last branch the product groups as (envelope 1 x audio) x envelope 2.
            if (a == 0.0f && b == 0.0f) {
                o[k] = x[k];
            } else if (a == 0.0f) {
                o[k] = (b * e2[k] + 1.0f - b) * x[k];
            } else if (b == 0.0f) {
                o[k] = (a * e1[k] + 1.0f - a) * x[k];
            } else {
                o[k] = (a * e1[k] + 1.0f - a) * x[k] * (b * e2[k] + 1.0f - b);
            }
            bool const apply1 = l1 != 0.0f && lfo1;
            bool const apply2 = l2 != 0.0f && lfo2;
            if (apply1 && apply2) {
                o[k] *= (l1 * L1[k] + 1.0f) * (l2 * L2[k] + 1.0f);
            } else if (apply1) {
                o[k] *= l1 * L1[k] + 1.0f;
            } else if (apply2) {
                o[k] *= l2 * L2[k] + 1.0f;
            }
            if (hasMult) {
                // The multiplier is applied last, after the LFO factors.
                o[k] *= mult[k];
            }
        }
        expectOutput(node.m_outPort, true, o, n, trial);
    }
}

// The factor node of two LFOs and the sum node of two LFOs.
template <class Node, bool Sum>
void runMasterLfos(unsigned seed)
{
    Draw draw(seed);
    for (int trial = 0; trial < TRIALS; ++trial) {
        ModulationRig rig;
        Node node(rig.globals(), rig.parent());
        float const l1s = draw.control();
        float const l2s = draw.control();
        rig.control(node.m_inPortLfo1Intensity, l1s);
        rig.control(node.m_inPortLfo2Intensity, l2s);
        bool lfo1 = false, lfo2 = false;
        std::vector<float> const L1 = draw.signal(rig, node.m_inPortLfo1, -1.0f, 1.0f, lfo1);
        std::vector<float> const L2 = draw.signal(rig, node.m_inPortLfo2, -1.0f, 1.0f, lfo2);
        int const n = draw.length();
        node.process(n);

        float const l1 = bipolar(l1s);
        float const l2 = bipolar(l2s);
        bool const apply1 = l1 != 0.0f && lfo1;
        bool const apply2 = l2 != 0.0f && lfo2;
        std::vector<float> o(SIZE, 0.0f);
        for (int k = 0; k < n; ++k) {
            if (Sum) {
                // When only one LFO applies, its term alone is the output. The value computed when
                // neither applies is never compared.
                o[k] = apply1 && apply2 ? l1 * L1[k] + l2 * L2[k] : (apply1 ? l1 * L1[k] : l2 * L2[k]);
            } else {
                o[k] = apply1 && apply2 ? (l1 * L1[k] + 1.0f) * (l2 * L2[k] + 1.0f)
                                        : (apply1 ? l1 * L1[k] + 1.0f : l2 * L2[k] + 1.0f);
            }
        }
        // When neither LFO applies, the flag must be clear and no sample is checked.
        if (!apply1 && !apply2) {
            ASSERT_FALSE(node.m_outPort->isModulated()) << "trial " << trial;
            continue;
        }
        expectOutput(node.m_outPort, true, o, n, trial);
    }
}

TEST(ModulationFormulaBitExact, MasterLfoNodes)
{
    // Different seeds, so the two nodes see different draws.
    runMasterLfos<hx::VolumeModulationMasterLfos, false>(303);
    runMasterLfos<hx::GlobalPitchModulationMasterLfos, true>(304);
}

// Reference for GlobalPitchModulation: the envelope terms, then the LFO terms, then the additive,
// then 2 raised to that sum.
TEST(ModulationFormulaBitExact, GlobalPitchModulation)
{
    Draw draw(405);
    for (int trial = 0; trial < TRIALS; ++trial) {
        ModulationRig rig;
        hx::GlobalPitchModulation node(rig.globals(), rig.parent());
        float const stored[4] = {draw.control(), draw.control(), draw.control(), draw.control()};
        float const i1 = bipolar(stored[0]);
        float const i2 = bipolar(stored[1]);
        float const j1 = bipolar(stored[2]);
        float const j2 = bipolar(stored[3]);
        rig.control(node.m_inPortEg1Intensity, stored[0]);
        rig.control(node.m_inPortEg2Intensity, stored[1]);
        rig.control(node.m_inPortLfo1Intensity, stored[2]);
        rig.control(node.m_inPortLfo2Intensity, stored[3]);
        bool eg1 = false, eg2 = false, lfo1 = false, lfo2 = false, hasAdd = false;
        std::vector<float> const E1 = draw.signal(rig, node.m_inPortEg1, 0.0f, 1.0f, eg1);
        std::vector<float> const E2 = draw.signal(rig, node.m_inPortEg2, 0.0f, 1.0f, eg2);
        std::vector<float> const L1 = draw.signal(rig, node.m_inPortLfo1, -1.0f, 1.0f, lfo1);
        std::vector<float> const L2 = draw.signal(rig, node.m_inPortLfo2, -1.0f, 1.0f, lfo2);
        std::vector<float> const add = draw.signal(rig, node.m_inPortAdd, -4.0f, 4.0f, hasAdd);
        int const n = draw.length();
        node.process(n);

        bool const env1 = i1 != 0.0f && eg1;
        bool const env2 = i2 != 0.0f && eg2;
        bool const apply1 = j1 != 0.0f && lfo1;
        bool const apply2 = j2 != 0.0f && lfo2;
        // Any applied envelope or LFO, or a live additive, sets the flag, even when the sum works
        // out to 0.
        bool const flag = env1 || env2 || apply1 || apply2 || hasAdd;
        std::vector<float> o(SIZE, 0.0f);
        for (int k = 0; k < n; ++k) {
            bool set = false;
            if (env1 && env2) {
                o[k] = i1 * E1[k] + i2 * E2[k];
            } else if (env1 || env2) {
                o[k] = env1 ? i1 * E1[k] : i2 * E2[k];
            }
            set = env1 || env2;
            if (apply1 && apply2) {
                // With both LFOs, the pair is summed first and the envelope sum added after it. A
                // single LFO term is instead added to the envelope sum. Float addition is not
                // associative, so each grouping has to match the node's.
                o[k] = set ? j1 * L1[k] + j2 * L2[k] + o[k] : j1 * L1[k] + j2 * L2[k];
                set = true;
            } else if (apply1 || apply2) {
                float const term = apply1 ? j1 * L1[k] : j2 * L2[k];
                o[k] = set ? o[k] + term : term;
                set = true;
            }
            if (hasAdd) {
                // The additive is added last.
                o[k] = set ? o[k] + add[k] : add[k];
            }
            // The power is computed in double and rounded to float once; a sum of 0 gives exactly
            // 1.
            o[k] = static_cast<float>(std::pow(2.0, static_cast<double>(o[k])));
        }
        if (!flag) {
            ASSERT_FALSE(node.m_outPort->isModulated()) << "trial " << trial;
            continue;
        }
        expectOutput(node.m_outPort, true, o, n, trial);
    }
}

// The quillbend nodes' four inputs: the active ones, in input order.
struct Active
{
    std::vector<float> const* source;
    float intensity;
};

// Wires all four modulation inputs, drawing each one's intensity and then its source, so the draws
// are interleaved. An input is active only when its source is live and its intensity is nonzero.
// storedIsBipolar decides whether the stored control goes through bipolar (cutoff, pan) or is used
// as it is (volume).
template <class Node>
std::vector<Active> wireQuillbend(Draw& draw, ModulationRig& rig, Node& node, std::vector<float> (&sources)[4],
                                  bool storedIsBipolar)
{
    std::vector<Active> active;
    for (int j = 0; j < 4; ++j) {
        float const stored = draw.control();
        rig.control(node.m_inPortModIntensity[j], stored);
        bool live = false;
        sources[j] = draw.signal(rig, node.m_inPortMod[j], -1.0f, 1.0f, live);
        float const i = storedIsBipolar ? bipolar(stored) : stored;
        if (live && i != 0.0f) {
            active.push_back(Active{&sources[j], i});
        }
    }
    return active;
}

// The reference is base times each active (i s + 1) in input order, capped at 1 with min. For
// example, base 0.8 with one input at i = 0.5 on 0.5 gives 0.8 x 1.25 = 1.0. With no active input,
// base is compared uncapped, in sample 0 only.
TEST(ModulationFormulaBitExact, QuillbendCutoffModulation)
{
    Draw draw(506);
    for (int trial = 0; trial < TRIALS; ++trial) {
        ModulationRig rig;
        hx::QuillbendCutoffModulation node(rig.globals(), rig.parent());
        float const base = draw.control();
        rig.control(node.m_inPortValue, base);
        std::vector<float> sources[4];
        std::vector<Active> const active = wireQuillbend(draw, rig, node, sources, true);
        int const n = draw.length();
        node.process(n);

        std::vector<float> o(SIZE, base);
        for (int k = 0; k < n && !active.empty(); ++k) {
            float value = base;
            for (Active const& a : active) {
                value = value * (a.intensity * (*a.source)[k] + 1.0f);
            }
            o[k] = std::min(1.0f, value);
        }
        expectOutput(node.m_outPort, !active.empty(), o, n, trial);
    }
}

// Compares both channels over n samples; the stereo tests do not check the flag.
void expectStereo(hx::Port<float>* out, std::vector<float> const& left, std::vector<float> const& right, int n,
                  int trial)
{
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(out->getChannel(0)[k], left[static_cast<size_t>(k)]) << "trial " << trial << " left " << k;
        ASSERT_EQ(out->getChannel(1)[k], right[static_cast<size_t>(k)]) << "trial " << trial << " right " << k;
    }
}

// The gain is 2 x volume, times the product of the active terms when there are any, grouped as
// (product x 2) x volume; stored volume 0.5 gives gain 1. Whether the audio source is live does
// not change the expected samples.
TEST(ModulationFormulaBitExact, QuillbendVolumeModulation)
{
    Draw draw(607);
    for (int trial = 0; trial < TRIALS; ++trial) {
        ModulationRig rig;
        hx::QuillbendVolumeModulation node(rig.globals(), rig.parent());
        std::vector<float> sources[4];
        std::vector<Active> const active = wireQuillbend(draw, rig, node, sources, false);
        float const volume = draw.control();
        rig.control(node.m_inPortVolume, volume);
        bool live = false;
        std::vector<float> const in = draw.signal(rig, node.m_inPortAudio, -1.0f, 1.0f, live);
        int const n = draw.length();
        node.process(n);

        std::vector<float> left(SIZE), right(SIZE);
        for (int k = 0; k < n; ++k) {
            float g = 2.0f * volume;
            if (!active.empty()) {
                float product = active[0].intensity * (*active[0].source)[k] + 1.0f;
                for (size_t j = 1; j < active.size(); ++j) {
                    product = product * (active[j].intensity * (*active[j].source)[k] + 1.0f);
                }
                g = product * 2.0f * volume;
            }
            left[k] = g * in[k];
            right[k] = g * in[SIZE + k];
        }
        expectStereo(node.m_outPort, left, right, n, trial);
    }
}

// Pan is the bipolar base plus the active terms. It is mapped to p in 0..1 and turned into
// square-root gains scaled by the float constant for root two.
TEST(ModulationFormulaBitExact, QuillbendPanModulation)
{
    Draw draw(708);
    for (int trial = 0; trial < TRIALS; ++trial) {
        ModulationRig rig;
        hx::QuillbendPanModulation node(rig.globals(), rig.parent());
        std::vector<float> sources[4];
        std::vector<Active> const active = wireQuillbend(draw, rig, node, sources, true);
        float const base = draw.control();
        rig.control(node.m_inPortPan, base);
        bool live = false;
        std::vector<float> const in = draw.signal(rig, node.m_inPortAudio, -1.0f, 1.0f, live);
        int const n = draw.length();
        node.process(n);

        std::vector<float> left(SIZE), right(SIZE);
        for (int k = 0; k < n; ++k) {
            float pan = 2.0f * base - 1.0f;
            if (!active.empty()) {
                float sum = active[0].intensity * (*active[0].source)[k];
                for (size_t j = 1; j < active.size(); ++j) {
                    sum = sum + active[j].intensity * (*active[j].source)[k];
                }
                pan = sum + (2.0f * base - 1.0f);
            }
            float p = 0.5f * pan + 0.5f;
            // !(p >= 0) also sends NaN to 0. For example, base 1 gives pan 1 and p 1, so the left
            // gain is 0 and the right gain sqrt(1) x 1.4142135.
            p = !(p >= 0.0f) ? 0.0f : (p > 1.0f ? 1.0f : p);
            double const sqrt2 = static_cast<double>(1.4142135f);
            float const gainLeft = static_cast<float>(std::sqrt(static_cast<double>(1.0f - p)) * sqrt2);
            float const gainRight = static_cast<float>(std::sqrt(static_cast<double>(p)) * sqrt2);
            // With no active term and pan exactly 0, both channels are copied as they are instead
            // of being multiplied by gains near 1.
            bool const copy = active.empty() && pan == 0.0f;
            left[k] = copy ? in[k] : gainLeft * in[k];
            right[k] = copy ? in[SIZE + k] : gainRight * in[SIZE + k];
        }
        expectStereo(node.m_outPort, left, right, n, trial);
    }
}

} // namespace
