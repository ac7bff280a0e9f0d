/*
 * Constructs a Parameter, passing true as its fourth argument, and records the given waveform
 * index.
 */
#include "audio/other/WaveParameter.h"

namespace hx {

WaveParameter::WaveParameter(Globals* globals, Node* parent, char const* name, int waveIndex)
    : Parameter(globals, parent, name, true)
    , m_waveIndex(waveIndex)
{
}

WaveParameter::~WaveParameter() = default;

} // namespace hx
