#pragma once

#include "audio/base/ParameterConversion.h"

#include <vector>

namespace hx {

class Plugin;

// The conversion between host values 0..1 and plain values of every
// parameter id of the product graph, built from the product editor's layout
// (ProductEditorLayout): a menu's parameter converts in steps of its entries,
// the knob's and the waveform points' are continuous, the reserved ones have
// none. The editor's controls convert with the same ParameterConversion, so
// the shell reads and writes host values without any window, and alike with
// or without the editor.
//
// Built once on the host's loading thread; afterwards read-only, so any
// thread (the audio thread included) may convert: nothing allocates or locks.
class ParameterConversions
{
public:
    // No parameters: every id converts as none.
    ParameterConversions();
    // One conversion per parameter of the graph.
    explicit ParameterConversions(Plugin const& plugin);

    int getCount() const { return static_cast<int>(m_conversions.size()); }
    // None for an id outside the graph.
    ParameterConversion get(int id) const;

    // Host value to plain value, and back; an id outside the graph reads 0.
    float getRastered(int id, float normalized) const;
    float getNormalized(int id, float plain) const;

private:
    std::vector<ParameterConversion> m_conversions;
};

} // namespace hx
