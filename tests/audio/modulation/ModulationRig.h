#pragma once

#include "audio/base/AudioNode.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <functional>

namespace hxtest {

// What a test puts on a node's signal input.
struct Source
{
    enum Kind
    {
        Absent, // not wired at all
        Flat,   // wired, but its flag is clear: no signal this block
        Live    // wired and flagged: a per-sample signal
    };
    Kind kind;
    float value; // sample k holds value + slope * k / 512
    float slope;

    static Source absent() { return Source{Absent, 0.0f, 0.0f}; }
    static Source flat(float v) { return Source{Flat, v, 0.0f}; }
    static Source live(float v, float slope = 0.0f) { return Source{Live, v, slope}; }

    float at(int k) const { return value + slope * static_cast<float>(k) / 512.0f; }
};

// Feeds a node under test from the out ports of a sibling node, the way a
// graph wires one node to the next. The node under test is built with
// parent() as its parent and must be destroyed before the rig.
class ModulationRig
{
public:
    ModulationRig()
        : m_globals()
        , m_root(&m_globals, nullptr)
        , m_feeder(&m_globals, &m_root)
    {
    }

    hx::Globals* globals() { return &m_globals; }
    hx::AudioNode* parent() { return &m_root; }

    // A constant on a one-sample control input (a parameter, in a graph).
    hx::Port<float>* control(hx::Port<float>* in, float value)
    {
        hx::Port<float>* out = m_feeder.createOutPort(1, 1);
        out->connect(in, false);
        out->setValue(value);
        return out;
    }

    // A source on a 512-sample input; the right channel of a stereo input
    // holds the source's values times rightScale.
    hx::Port<float>* signal(hx::Port<float>* in, Source const& source, float rightScale = 1.0f)
    {
        if (source.kind == Source::Absent) {
            return nullptr;
        }
        hx::Port<float>* out = m_feeder.createOutPort(in->getChannelCount(), in->getChannelSize());
        out->connect(in, false);
        fill(out, source, rightScale);
        return out;
    }

    static void fill(hx::Port<float>* out, Source const& source, float rightScale = 1.0f)
    {
        for (int c = 0; c < out->getChannelCount(); ++c) {
            float* samples = out->getChannel(static_cast<unsigned>(c));
            for (int k = 0; k < out->getChannelSize(); ++k) {
                samples[k] = source.at(k) * (c == 0 ? 1.0f : rightScale);
            }
        }
        out->setModulated(source.kind == Source::Live);
    }

private:
    hx::Globals m_globals;
    hx::AudioNode m_root;
    hx::AudioNode m_feeder;
};

// Float products of a handful of values in -2..2: a few roundings of
// 2^-24 relative each stay well below this.
constexpr float ARITHMETIC_TOLERANCE = 1e-6f;

} // namespace hxtest
