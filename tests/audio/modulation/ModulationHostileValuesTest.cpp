#include "audio/modulation/CutoffModulation.h"
#include "audio/modulation/CutoffModulationMasterLfos.h"
#include "audio/modulation/GlobalPitchModulation.h"
#include "audio/modulation/GlobalPitchModulationMasterLfos.h"
#include "audio/modulation/QuillbendCutoffModulation.h"
#include "audio/modulation/QuillbendPanModulation.h"
#include "audio/modulation/QuillbendResonanceModulation.h"
#include "audio/modulation/QuillbendVolumeModulation.h"
#include "audio/modulation/ResonanceModulation.h"
#include "audio/modulation/ResonanceModulationMasterLfos.h"
#include "audio/modulation/VolumeModulation.h"
#include "audio/modulation/VolumeModulationMasterLfos.h"

#include "ModulationRig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using hxtest::ModulationRig;

// What another node may put on a signal input: its own range, never a host value.
struct Range
{
    float low;
    float high;
};
Range const AUDIO{-1.0f, 1.0f};
Range const ENVELOPE{0.0f, 1.0f};
Range const LFO{-1.0f, 1.0f};
Range const FACTOR{0.0f, 2.0f};
Range const OCTAVES{-4.0f, 4.0f};

// One node under test with every input wired to a feeder port the test drives.
struct Harness
{
    std::unique_ptr<hx::AudioNode> node;
    std::vector<hx::Port<float>*> controls;
    std::vector<std::pair<hx::Port<float>*, Range>> signals;
    hx::Port<float>* out = nullptr;
    std::function<void(long)> noteOn;
    bool normalisedOutput = false; // a cutoff or resonance: stays within 0..1

    void control(ModulationRig& rig, hx::Port<float>* in) { controls.push_back(rig.control(in, 0.0f)); }
    void signal(ModulationRig& rig, hx::Port<float>* in, Range range)
    {
        signals.emplace_back(rig.signal(in, hxtest::Source::live(0.0f)), range);
    }
};

template <class Node>
void wireCutoff(ModulationRig& rig, Harness& h, Node* node)
{
    h.control(rig, node->m_inPortValue);
    h.control(rig, node->m_inPortVelocityIntensity);
    h.signal(rig, node->m_inPortEg1, ENVELOPE);
    h.control(rig, node->m_inPortEg1Intensity);
    h.signal(rig, node->m_inPortEg2, ENVELOPE);
    h.control(rig, node->m_inPortEg2Intensity);
    h.signal(rig, node->m_inPortLfo1, LFO);
    h.control(rig, node->m_inPortLfo1Intensity);
    h.signal(rig, node->m_inPortLfo2, LFO);
    h.control(rig, node->m_inPortLfo2Intensity);
    h.signal(rig, node->m_inPortMult, FACTOR);
    h.out = node->m_outPort;
    h.noteOn = [node](long velocity) { node->noteOn(velocity); };
    h.normalisedOutput = true;
}

template <class Node>
void wireMasterLfos(ModulationRig& rig, Harness& h, Node* node)
{
    h.signal(rig, node->m_inPortLfo1, LFO);
    h.control(rig, node->m_inPortLfo1Intensity);
    h.signal(rig, node->m_inPortLfo2, LFO);
    h.control(rig, node->m_inPortLfo2Intensity);
    h.out = node->m_outPort;
}

template <class Node>
void wireQuillbendInputs(ModulationRig& rig, Harness& h, Node* node)
{
    for (int k = 0; k < 4; ++k) {
        h.signal(rig, node->m_inPortMod[k], LFO);
        h.control(rig, node->m_inPortModIntensity[k]);
    }
    h.out = node->m_outPort;
}

void wireVolume(ModulationRig& rig, Harness& h, hx::VolumeModulation* node)
{
    h.signal(rig, node->m_inPortAudio, AUDIO);
    h.signal(rig, node->m_inPortEg1, ENVELOPE);
    h.control(rig, node->m_inPortEg1Intensity);
    h.signal(rig, node->m_inPortEg2, ENVELOPE);
    h.control(rig, node->m_inPortEg2Intensity);
    h.signal(rig, node->m_inPortLfo1, LFO);
    h.control(rig, node->m_inPortLfo1Intensity);
    h.signal(rig, node->m_inPortLfo2, LFO);
    h.control(rig, node->m_inPortLfo2Intensity);
    h.signal(rig, node->m_inPortMult, FACTOR);
    h.out = node->m_outPort;
}

void wirePitch(ModulationRig& rig, Harness& h, hx::GlobalPitchModulation* node)
{
    h.signal(rig, node->m_inPortEg1, ENVELOPE);
    h.control(rig, node->m_inPortEg1Intensity);
    h.signal(rig, node->m_inPortEg2, ENVELOPE);
    h.control(rig, node->m_inPortEg2Intensity);
    h.signal(rig, node->m_inPortLfo1, LFO);
    h.control(rig, node->m_inPortLfo1Intensity);
    h.signal(rig, node->m_inPortLfo2, LFO);
    h.control(rig, node->m_inPortLfo2Intensity);
    h.signal(rig, node->m_inPortAdd, OCTAVES);
    h.out = node->m_outPort;
}

template <class Node>
void wireQuillbendCutoff(ModulationRig& rig, Harness& h, Node* node)
{
    h.control(rig, node->m_inPortValue);
    wireQuillbendInputs(rig, h, node);
    h.normalisedOutput = true;
}

void wireQuillbendVolume(ModulationRig& rig, Harness& h, hx::QuillbendVolumeModulation* node)
{
    h.signal(rig, node->m_inPortAudio, AUDIO);
    wireQuillbendInputs(rig, h, node);
    h.control(rig, node->m_inPortVolume);
}

void wireQuillbendPan(ModulationRig& rig, Harness& h, hx::QuillbendPanModulation* node)
{
    h.signal(rig, node->m_inPortAudio, AUDIO);
    wireQuillbendInputs(rig, h, node);
    h.control(rig, node->m_inPortPan);
}

// Values a host, a chunk or automation can put into a parameter.
float const HOSTILE[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max(),
                         1e30f,
                         -1e30f,
                         2.0f,
                         -1.0f,
                         std::numeric_limits<float>::denorm_min(),
                         0.0f,
                         0.5f,
                         1.0f};
long const VELOCITIES[] = {LONG_MIN, -1000, -1, 0, 1, 64, 127, 128, 1000, LONG_MAX};

int const BLOCKS = 400;

// Every block sets each control to a hostile or ordinary value, turns each
// signal on or off with fresh in-range samples, picks a block length, and
// sometimes plays a note; every output sample must stay finite.
template <class Node>
void stress(char const* name, void (*wire)(ModulationRig&, Harness&, Node*))
{
    SCOPED_TRACE(name);
    ModulationRig rig;
    Harness h;
    Node* node = new Node(rig.globals(), rig.parent());
    h.node.reset(node);
    wire(rig, h, node);
    std::mt19937 rng{12345};
    std::uniform_int_distribution<int> pickHostile(0, static_cast<int>(std::size(HOSTILE)) - 1);
    std::uniform_int_distribution<int> pickVelocity(0, static_cast<int>(std::size(VELOCITIES)) - 1);
    std::uniform_int_distribution<int> pickLength(1, 512);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);

    for (int block = 0; block < BLOCKS; ++block) {
        for (hx::Port<float>* control : h.controls) {
            control->setValue(unit(rng) < 0.7f ? HOSTILE[pickHostile(rng)] : unit(rng));
        }
        for (auto& signal : h.signals) {
            for (int c = 0; c < signal.first->getChannelCount(); ++c) {
                float* samples = signal.first->getChannel(static_cast<unsigned>(c));
                for (int k = 0; k < 512; ++k) {
                    samples[k] = signal.second.low + (signal.second.high - signal.second.low) * unit(rng);
                }
            }
            signal.first->setModulated(unit(rng) < 0.6f);
        }
        if (h.noteOn && unit(rng) < 0.3f) {
            h.noteOn(VELOCITIES[pickVelocity(rng)]);
        }
        int const n = pickLength(rng);
        h.node->process(n);

        for (int c = 0; c < h.out->getChannelCount(); ++c) {
            float const* out = h.out->getChannel(static_cast<unsigned>(c));
            int const valid = h.out->getChannelCount() == 1 && !h.out->isModulated() ? 1 : n;
            for (int k = 0; k < valid; ++k) {
                ASSERT_TRUE(std::isfinite(out[k])) << "block " << block << " channel " << c << " sample " << k;
                if (h.normalisedOutput) {
                    ASSERT_GE(out[k], 0.0f) << "block " << block << " sample " << k;
                    ASSERT_LE(out[k], 1.0f) << "block " << block << " sample " << k;
                }
            }
        }
    }
}

TEST(ModulationHostileValues, EveryNodeFinishesWithFiniteOutput)
{
    stress<hx::CutoffModulation>("CutoffModulation", wireCutoff<hx::CutoffModulation>);
    stress<hx::ResonanceModulation>("ResonanceModulation", wireCutoff<hx::ResonanceModulation>);
    stress<hx::CutoffModulationMasterLfos>("CutoffModulationMasterLfos", wireMasterLfos<hx::CutoffModulationMasterLfos>);
    stress<hx::ResonanceModulationMasterLfos>("ResonanceModulationMasterLfos", wireMasterLfos<hx::ResonanceModulationMasterLfos>);
    stress<hx::VolumeModulation>("VolumeModulation", wireVolume);
    stress<hx::VolumeModulationMasterLfos>("VolumeModulationMasterLfos", wireMasterLfos<hx::VolumeModulationMasterLfos>);
    stress<hx::GlobalPitchModulation>("GlobalPitchModulation", wirePitch);
    stress<hx::GlobalPitchModulationMasterLfos>("GlobalPitchModulationMasterLfos", wireMasterLfos<hx::GlobalPitchModulationMasterLfos>);
    stress<hx::QuillbendCutoffModulation>("QuillbendCutoffModulation", wireQuillbendCutoff<hx::QuillbendCutoffModulation>);
    stress<hx::QuillbendResonanceModulation>("QuillbendResonanceModulation", wireQuillbendCutoff<hx::QuillbendResonanceModulation>);
    stress<hx::QuillbendVolumeModulation>("QuillbendVolumeModulation", wireQuillbendVolume);
    stress<hx::QuillbendPanModulation>("QuillbendPanModulation", wireQuillbendPan);
}

} // namespace
