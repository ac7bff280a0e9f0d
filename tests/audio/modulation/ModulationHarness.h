/*
 * Wires each modulation node type's inputs to feeder ports from a ModulationRig and drives them
 * with random and extreme values, one block at a time. Each wire function records the feeder ports
 * in a Harness: one-sample control feeders, and signal feeders paired with the Range a real
 * upstream node could produce. It also records the node's output port and, where the node takes
 * notes, a note-on callback, plus flags that say which output bounds may be checked.
 * randomiseBlock refills every recorded feeder for one block and reports whether all controls were
 * in 0..1 and whether a note fired. forEachModulationNode hands a generic visitor a type tag, a
 * name and the matching wire function for each of twelve node types.
 */
#pragma once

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

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace hxtest {

// What another node may put on a signal input: its own range, never a host value.
struct Range
{
    // Signal samples are drawn as low + (high - low) * u, with u uniform in [0, 1).
    float low;
    float high;
};
constexpr Range AUDIO{-1.0f, 1.0f};
constexpr Range ENVELOPE{0.0f, 1.0f};
constexpr Range LFO{-1.0f, 1.0f};
// Used for the Mult inputs of the cutoff, resonance and volume nodes.
constexpr Range FACTOR{0.0f, 2.0f};
// Used only for the pitch node's Add input.
constexpr Range OCTAVES{-4.0f, 4.0f};

// One node under test with every input wired to a feeder port the test drives.
struct Harness
{
    // The node's parent is the rig's root, so this Harness must be destroyed before the rig that
    // feeds it.
    std::unique_ptr<hx::AudioNode> node;
    // Feeder out ports, not the node's own inputs; randomiseBlock sets a new value on each of them
    // every block.
    std::vector<hx::Port<float>*> controls;
    // Each entry pairs a feeder out port with the range its samples are drawn from.
    std::vector<std::pair<hx::Port<float>*, Range>> signals;
    // Points at the node's own port, which the node owns; the check reads every channel of it.
    hx::Port<float>* out = nullptr;
    // Left empty for every node type except those wired by wireCutoff, and randomiseBlock tests it
    // before calling.
    std::function<void(long)> noteOn;
    bool normalisedOutput = false;  // a cutoff or resonance: stays within 0..1
    bool limitedWhenSignal = false; // an output signal is bounded above by 1

    // The feeder starts at 0 until randomiseBlock overwrites it.
    void control(ModulationRig& rig, hx::Port<float>* in) { controls.push_back(rig.control(in, 0.0f)); }
    void signal(ModulationRig& rig, hx::Port<float>* in, Range range)
    {
        // The source is Live, never Absent, so rig.signal returns a real port here and the input
        // starts out flagged as modulated.
        signals.emplace_back(rig.signal(in, hxtest::Source::live(0.0f)), range);
    }
};

// Serves both cutoff and resonance nodes, which share these port names; only these wirings get a
// note-on and a velocity-intensity control.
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

// Master-LFO nodes take only two LFOs and their intensities, so only finiteness is checked on
// their output.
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
    // Four modulation slots, each an LFO-range signal followed by its intensity control.
    for (int k = 0; k < 4; ++k) {
        h.signal(rig, node->m_inPortMod[k], LFO);
        h.control(rig, node->m_inPortModIntensity[k]);
    }
    h.out = node->m_outPort;
}

// Like wireCutoff, but with an audio input in place of the Value and velocity controls, and with
// no note-on and no output bounds.
inline void wireVolume(ModulationRig& rig, Harness& h, hx::VolumeModulation* node)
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

// The pitch node has no base value; its Add input is drawn in octaves.
inline void wirePitch(ModulationRig& rig, Harness& h, hx::GlobalPitchModulation* node)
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

// Output bounds apply: within 0..1 when every control is in range, and never above 1 whenever the
// output is flagged modulated.
template <class Node>
void wireQuillbendCutoff(ModulationRig& rig, Harness& h, Node* node)
{
    h.control(rig, node->m_inPortValue);
    wireQuillbendInputs(rig, h, node);
    h.normalisedOutput = true;
    h.limitedWhenSignal = true;
}

inline void wireQuillbendVolume(ModulationRig& rig, Harness& h, hx::QuillbendVolumeModulation* node)
{
    h.signal(rig, node->m_inPortAudio, AUDIO);
    wireQuillbendInputs(rig, h, node);
    h.control(rig, node->m_inPortVolume);
}

inline void wireQuillbendPan(ModulationRig& rig, Harness& h, hx::QuillbendPanModulation* node)
{
    h.signal(rig, node->m_inPortAudio, AUDIO);
    wireQuillbendInputs(rig, h, node);
    h.control(rig, node->m_inPortPan);
}

// Values a host, a chunk or automation can put into a parameter.
inline float const HOSTILE[] = {std::numeric_limits<float>::quiet_NaN(),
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
// Spans the full range of long, the edges of 0..127, and values just past them.
inline long const VELOCITIES[] = {LONG_MIN, -1000, -1, 0, 1, 64, 127, 128, 1000, LONG_MAX};

// What randomiseBlock chose.
struct BlockDraw
{
    // Starts true and turns false for good once any control falls outside 0..1; NaN fails both
    // comparisons and so counts as out of range.
    bool controlsInRange; // every control within 0..1
    bool noteOn;          // a note came after the controls were set
};

// Fills one block's inputs: each control a hostile or an ordinary value, each
// signal on or off with fresh samples from its range, sometimes a note.
template <class Rng>
BlockDraw randomiseBlock(Harness& h, Rng& rng)
{
    // Both bounds are inclusive, hence size - 1.
    std::uniform_int_distribution<int> pickHostile(0, static_cast<int>(std::size(HOSTILE)) - 1);
    std::uniform_int_distribution<int> pickVelocity(0, static_cast<int>(std::size(VELOCITIES)) - 1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    BlockDraw draw{true, false};
    for (hx::Port<float>* control : h.controls) {
        // About 70% of the time a HOSTILE entry, otherwise a uniform 0..1 value; HOSTILE also
        // holds 0, 0.5 and 1, so a hostile pick can still leave controlsInRange true.
        float const v = unit(rng) < 0.7f ? HOSTILE[pickHostile(rng)] : unit(rng);
        control->setValue(v);
        draw.controlsInRange = draw.controlsInRange && v >= 0.0f && v <= 1.0f;
    }
    for (auto& signal : h.signals) {
        // Samples are refilled even when the flag is about to be cleared, so the buffer is fresh
        // whenever it is switched on.
        for (int c = 0; c < signal.first->getChannelCount(); ++c) {
            float* samples = signal.first->getChannel(static_cast<unsigned>(c));
            for (int k = 0; k < 512; ++k) {
                samples[k] = signal.second.low + (signal.second.high - signal.second.low) * unit(rng);
            }
        }
        // About 60% of blocks flag the signal as modulated; otherwise the node sees it as carrying
        // no signal.
        signal.first->setModulated(unit(rng) < 0.6f);
    }
    // The note comes after the controls are set, so it uses this block's velocity intensity; the
    // caller relies on that to decide whether later blocks stay in range.
    if (h.noteOn && unit(rng) < 0.3f) {
        h.noteOn(VELOCITIES[pickVelocity(rng)]);
        draw.noteOn = true;
    }
    return draw;
}

// Carries a node type through a generic lambda without constructing a node.
template <class Node>
struct NodeTag
{
    typedef Node Type;
};

// Calls visit(NodeTag<Node>(), name, wire) for every modulation node type.
template <class Visit>
void forEachModulationNode(Visit&& visit)
{
    // The visitor builds the node itself and passes it to the wire function given here.
    visit(NodeTag<hx::CutoffModulation>(), "CutoffModulation", wireCutoff<hx::CutoffModulation>);
    visit(NodeTag<hx::ResonanceModulation>(), "ResonanceModulation", wireCutoff<hx::ResonanceModulation>);
    visit(NodeTag<hx::CutoffModulationMasterLfos>(), "CutoffModulationMasterLfos",
          wireMasterLfos<hx::CutoffModulationMasterLfos>);
    visit(NodeTag<hx::ResonanceModulationMasterLfos>(), "ResonanceModulationMasterLfos",
          wireMasterLfos<hx::ResonanceModulationMasterLfos>);
    visit(NodeTag<hx::VolumeModulation>(), "VolumeModulation", wireVolume);
    visit(NodeTag<hx::VolumeModulationMasterLfos>(), "VolumeModulationMasterLfos",
          wireMasterLfos<hx::VolumeModulationMasterLfos>);
    visit(NodeTag<hx::GlobalPitchModulation>(), "GlobalPitchModulation", wirePitch);
    visit(NodeTag<hx::GlobalPitchModulationMasterLfos>(), "GlobalPitchModulationMasterLfos",
          wireMasterLfos<hx::GlobalPitchModulationMasterLfos>);
    visit(NodeTag<hx::QuillbendCutoffModulation>(), "QuillbendCutoffModulation",
          wireQuillbendCutoff<hx::QuillbendCutoffModulation>);
    visit(NodeTag<hx::QuillbendResonanceModulation>(), "QuillbendResonanceModulation",
          wireQuillbendCutoff<hx::QuillbendResonanceModulation>);
    visit(NodeTag<hx::QuillbendVolumeModulation>(), "QuillbendVolumeModulation", wireQuillbendVolume);
    visit(NodeTag<hx::QuillbendPanModulation>(), "QuillbendPanModulation", wireQuillbendPan);
}

} // namespace hxtest
