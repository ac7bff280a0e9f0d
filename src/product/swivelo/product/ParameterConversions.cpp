/*
 * Builds one ParameterConversion per parameter id of the graph, chosen in a fixed order: stepped
 * when the layout gives the id menu entries, continuous for a knob or waveform point, otherwise
 * none. Lookups and both conversion directions go through get, which bounds the id.
 */
#include "product/swivelo/product/ParameterConversions.h"

#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/ProductEditorLayout.h"

#include <cstddef>

namespace hx {

ParameterConversions::ParameterConversions() {}

ParameterConversions::ParameterConversions(Plugin const& plugin)
{
    int const count = plugin.getParameterCount();
    m_conversions.reserve(static_cast<std::size_t>(count));
    for (int id = 0; id < count; ++id) {
        std::vector<std::string> const entries = ProductEditorLayout::getMenuEntries(plugin, id);
        // Menu entries are checked first, so an id with entries converts in steps even if it is
        // also a knob or point.
        if (!entries.empty()) {
            m_conversions.push_back(ParameterConversion::steps(ProductEditorLayout::countIndices(entries)));
        } else if (ProductEditorLayout::isKnob(plugin, id) || ProductEditorLayout::isWavePoint(plugin, id)) {
            m_conversions.push_back(ParameterConversion::continuous());
        } else {
            m_conversions.push_back(ParameterConversion::none());
        }
    }
}

ParameterConversion ParameterConversions::get(int id) const
{
    // An id of -1 or of getCount() falls outside the vector and gets none instead of an index.
    if (id < 0 || id >= getCount()) {
        return ParameterConversion::none();
    }
    return m_conversions[static_cast<std::size_t>(id)];
}

float ParameterConversions::getRastered(int id, float normalized) const
{
    return get(id).rastered(normalized);
}

float ParameterConversions::getNormalized(int id, float plain) const
{
    return get(id).normalized(plain);
}

} // namespace hx
