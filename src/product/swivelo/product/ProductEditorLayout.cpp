/*
 * Tells the product editor, given only a parameter id, how to present that parameter.
 * getMenuEntries compares the id with the ids of five plugin menu parameters and returns a new
 * list built from a text table or from the wave count. countIndices counts the non-separator
 * entries. isKnob and isWavePoint test the id against the speed parameter and against the span of
 * waveform point ids. Nothing is stored, and each call reads the ids through the parameters'
 * ports.
 */
#include "product/swivelo/product/ProductEditorLayout.h"

#include "audio/base/Parameter.h"
#include "audio/base/Port.h"
#include "product/swivelo/product/Plugin.h"

#include <algorithm>

namespace hx {

namespace {

int idOf(Parameter const* parameter)
{
    // Dereferences both the parameter and its port unchecked, so every plugin member passed in
    // must already be set.
    return parameter->getPort()->getId();
}

// The note values of the oscillator's "Beat" mode, 0 to 17, in groups.
char const* const kLoopLengthEntries[] = {
    "1/128",         "1/64",       "1/32",   "-",      "1/16",    "1/8",         "1/8d (3/16)",    "-",
    "1/4",           "1/4d (3/8)", "1/2",    "3/4",    "-",       "1 bar (4/4)", "1,5 bars (6/4)", "2 bars (8/4)",
    "3 bars (12/4)", "-",          "4 bars", "8 bars", "16 bars", "32 bars",
};
char const* const kInterpolationEntries[] = {"No Interpolation", "Linear Interpolation", "Cubic Interpolation"};
char const* const kLfoTypeEntries[] = {"Beat", "Fixed"};

template <std::size_t N>
std::vector<std::string> entriesOf(char const* const (&texts)[N])
{
    // Copies all N texts, separators included, so the vector keeps the table's order.
    return std::vector<std::string>(texts, texts + N);
}

// One entry per waveform, "Use Wave 1" .. "Use Wave 10" and the like.
std::vector<std::string> waveEntries(std::string const& prefix)
{
    std::vector<std::string> entries;
    for (int n = 1; n <= Plugin::WAVE_COUNT; ++n) {
        entries.push_back(prefix + std::to_string(n));
    }
    return entries;
}

} // namespace

char const* const ProductEditorLayout::SEPARATOR = "-";

std::vector<std::string> ProductEditorLayout::getMenuEntries(Plugin const& plugin, int id)
{
    if (id == idOf(plugin.m_parameterInterpolation)) {
        return entriesOf(kInterpolationEntries);
    }
    if (id == idOf(plugin.m_parameterVisibleWave)) {
        return waveEntries("Edit Wave ");
    }
    if (id == idOf(plugin.m_parameterUsedWave)) {
        return waveEntries("Use Wave ");
    }
    if (id == idOf(plugin.m_parameterLfoType)) {
        return entriesOf(kLfoTypeEntries);
    }
    if (id == idOf(plugin.m_parameterLoopLength)) {
        return entriesOf(kLoopLengthEntries);
    }
    // Any other id gets an empty list, including the knob's and every wave point's.
    return {};
}

int ProductEditorLayout::countIndices(std::vector<std::string> const& entries)
{
    // Example: the loop length table has 22 entries with 4 separators, which gives 18 indices, 0
    // to 17.
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](std::string const& entry) { return entry != SEPARATOR; }));
}

bool ProductEditorLayout::isKnob(Plugin const& plugin, int id)
{
    return id == idOf(plugin.m_parameterSpeed);
}

bool ProductEditorLayout::isWavePoint(Plugin const& plugin, int id)
{
    // The test depends on the point parameters having consecutive ids, from wave 0's first X to
    // the last wave's last type; any id inside that span counts as a wave point.
    int const first = idOf(plugin.m_waveParameterX[0][0]);
    int const last = idOf(plugin.m_waveParameterType[Plugin::WAVE_COUNT - 1][Plugin::POINT_COUNT - 1]);
    return id >= first && id <= last;
}

} // namespace hx
