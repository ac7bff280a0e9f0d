#pragma once

#include <string>

#include <vector>

namespace hx {

class Plugin;

// What the product editor shows each parameter with, apart from any window:
// the entries of its menus, and which parameters the knob and the waveform
// editor show. The editor builds its controls from it and the shell's table
// of conversions (ParameterConversions) is built from it, so host values
// convert alike whether or not the editor's windows exist.
//
// Any thread: reads only the graph's parameter ids, which never change.
class ProductEditorLayout
{
public:
    // The entry text that adds a separator to a menu; it takes no index.
    static char const* const SEPARATOR;

    // The entries of the menu that shows parameter id, in display order
    // (separators included); none when no menu shows it.
    static std::vector<std::string> getMenuEntries(Plugin const& plugin, int id);
    // The entries that take an index: all but the separators.
    static int countIndices(std::vector<std::string> const& entries);
    // True for a parameter the knob shows ("Speed").
    static bool isKnob(Plugin const& plugin, int id);
    // True for the waveform editor's point parameters (X, Y and type of
    // every point of every waveform).
    static bool isWavePoint(Plugin const& plugin, int id);
};

} // namespace hx
