#pragma once

#include "audio/base/Parameter.h"

namespace hx {

// A waveform point's X, Y or Type, with the index (0..9) of its waveform.
class WaveParameter : public Parameter
{
public:
    WaveParameter(Globals* globals, Node* parent, char const* name, int waveIndex);
    ~WaveParameter() override;

    int getWaveIndex() const { return m_waveIndex; }

private:
    int m_waveIndex;
};

} // namespace hx
