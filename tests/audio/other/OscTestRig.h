#pragma once

#include "audio/base/AudioNode.h"
#include "audio/other/Osc.h"
#include "audio/other/TimeInfo.h"
#include "product/swivelo/product/GlobalConstants.h"
#include "shared/Globals.h"

#include <cstdint>
#include <vector>

namespace hxtest {

constexpr int kOctaves = hx::GlobalConstants::WAVE_OCTAVES_COUNT;

inline int tableLength(int oktave)
{
    return 8192 >> oktave;
}

// Stands in for a waveform beside the oscillator: out ports shaped like its
// octave tables, plus two per-sample signals for the modulation inputs.
class TableSource : public hx::AudioNode
{
public:
    TableSource(hx::Globals* globals, hx::AudioNode* parent)
        : hx::AudioNode(globals, parent)
    {
        for (int o = 0; o < kOctaves; ++o) {
            t[o] = createOutPort(1, tableLength(o));
            d0[o] = createOutPort(1, tableLength(o));
            d1[o] = createOutPort(1, tableLength(o));
            d2[o] = createOutPort(1, tableLength(o));
            d3[o] = createOutPort(1, tableLength(o));
        }
        pitch = createOutPort(1, 512);
        position = createOutPort(1, 512);
    }

    // Writes octave o's table and derives its slope and Catmull-Rom
    // coefficient tables the way a waveform does (float arithmetic).
    void setTable(int o, std::vector<float> const& values)
    {
        int const n = tableLength(o);
        float* tt = t[o]->getChannel(0);
        for (int k = 0; k < n; ++k) {
            tt[k] = values[static_cast<size_t>(k)];
        }
        for (int k = 0; k < n; ++k) {
            float const p0 = tt[(k + n - 1) % n];
            float const p1 = tt[k];
            float const p2 = tt[(k + 1) % n];
            float const p3 = tt[(k + 2) % n];
            d0[o]->getChannel(0)[k] = p2 - p1;
            d1[o]->getChannel(0)[k] = ((p1 - p2) * 3.0f - p0 + p3) * 0.5f;
            d2[o]->getChannel(0)[k] = (p2 + p2 + p0) + (p1 * 5.0f + p3) * (-0.5f);
            d3[o]->getChannel(0)[k] = (p2 - p0) * 0.5f;
        }
    }

    // Every octave filled with seeded values in -1..1, so that a wrong index
    // or fraction shows as a large error.
    void fillRandom(uint32_t seed)
    {
        for (int o = 0; o < kOctaves; ++o) {
            std::vector<float> values(static_cast<size_t>(tableLength(o)));
            for (float& v : values) {
                seed = seed * 1664525u + 1013904223u;
                v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            }
            setTable(o, values);
        }
    }

    float sample(int o, int k) { return t[o]->getChannel(0)[k]; }

    hx::Port<float>* t[kOctaves];
    hx::Port<float>* d0[kOctaves];
    hx::Port<float>* d1[kOctaves];
    hx::Port<float>* d2[kOctaves];
    hx::Port<float>* d3[kOctaves];
    hx::Port<float>* pitch;
    hx::Port<float>* position;
};

// Opens the oscillator's phase to the tests.
class OscProbe : public hx::Osc
{
public:
    using hx::Osc::Osc;
    double positionWave() const { return m_positionWave; }
    int oktave() const { return m_oktave; }
    int startDelay() const { return m_startDelay; }
    void setPhase(double positionWave, int oktave)
    {
        m_positionWave = positionWave;
        m_oktave = oktave;
    }
};

// An oscillator wired as in the product: tables from a sibling, timing from
// a TimeInfo, enabled, type "Beat", mode 0.
struct OscRig
{
    OscRig()
        : globals()
        , root(&globals, nullptr)
        , source(&globals, &root)
        , timeInfo(&globals, &root)
        , osc(&globals, &root)
    {
        for (int o = 0; o < kOctaves; ++o) {
            source.t[o]->connect(osc.m_inPortWave[o], true);
            source.d0[o]->connect(osc.m_inPortWaveD0[o], true);
            source.d1[o]->connect(osc.m_inPortWaveD1[o], true);
            source.d2[o]->connect(osc.m_inPortWaveD2[o], true);
            source.d3[o]->connect(osc.m_inPortWaveD3[o], true);
        }
        timeInfo.m_outPortTempo->connect(osc.m_inPortTempo, true);
        timeInfo.m_outPortPpqPos->connect(osc.m_inPortPpqPos, true);
        timeInfo.m_outPortAllowSync->connect(osc.m_inPortAllowSync, true);
        osc.m_inPortEnabled->setValue(1.0f);
        osc.m_inPortType->setValue(0.0f);
        osc.m_inPortInterpolation->setValue(0.0f);
        timeInfo.setTempoInBpm(120.0f);
        timeInfo.setPpqPos(0.0f);
        timeInfo.setAllowSync(false);
        source.fillRandom(12345u);
    }

    // Feeds the modulation inputs from the source's signals, flagged modulated.
    void connectModulation(bool pitch, bool position)
    {
        if (pitch) {
            source.pitch->connect(osc.m_inPortPitchModulation, true);
            source.pitch->setModulated(true);
        }
        if (position) {
            source.position->connect(osc.m_inPortPositionModulation, true);
            source.position->setModulated(true);
        }
    }

    // "Beat" with the note value "1/128" (half a sixty-fourth): hz = tempo / 1.875.
    void setBeatSpeed(double hz)
    {
        osc.m_inPortType->setValue(0.0f);
        osc.m_inPortLoopLength->setValue(0.0f);
        timeInfo.setTempoInBpm(static_cast<float>(hz * 1.875));
    }

    float* output() { return osc.m_outPort->getChannel(0); }

    hx::Globals globals;
    hx::AudioNode root;
    TableSource source;
    hx::TimeInfo timeInfo;
    OscProbe osc;
};

} // namespace hxtest
