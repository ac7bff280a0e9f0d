// The shell converts host values through a table built from the product
// editor's layout; the editor itself runs in another process. The table must
// agree with the editor's own controls for every parameter id and value.

#include "audio/base/Parameter.h"
#include "audio/base/ParameterConversion.h"
#include "audio/base/Port.h"
#include "product/swivelo/product/ParameterConversions.h"
#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/VstPluginGui.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using hx::ParameterConversion;

bool same(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Host values: a fine grid over 0..1 and past both ends, every entry of the
// menus' lists (2, 3, 10 and 18 entries) with its neighbours one float away,
// and what no host should send.
std::vector<float> hostValues()
{
    std::vector<float> values;
    for (int k = -8; k <= 72; ++k) {
        values.push_back(static_cast<float>(k) / 64.0f);
    }
    for (int n : {2, 3, 10, 18}) {
        for (int i = 0; i <= n; ++i) {
            float const v = static_cast<float>(i) / static_cast<float>(n);
            values.push_back(v);
            values.push_back(std::nextafter(v, -1.0f));
            values.push_back(std::nextafter(v, 2.0f));
        }
    }
    float const odd[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         1e30f,
                         -1e30f,
                         1e-30f};
    values.insert(values.end(), std::begin(odd), std::end(odd));
    return values;
}

// Plain values: every menu index and the halves between, the range of the
// continuous ones, and values only a chunk could bring.
std::vector<float> plainValues()
{
    std::vector<float> values;
    for (int k = -2; k <= 40; ++k) {
        values.push_back(static_cast<float>(k) * 0.5f);
    }
    float const odd[] = {0.1f,
                         0.3f,
                         0.7f,
                         0.999f,
                         1e6f,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    values.insert(values.end(), std::begin(odd), std::end(odd));
    return values;
}

TEST(VstPluginConversionsTest, TheTableAgreesWithTheProductEditorsControlsForEveryIdAndValue)
{
    hx::Globals globals;
    hx::Plugin plugin(&globals);
    hx::VstPluginGui gui(&globals, &plugin);
    ASSERT_NE(gui.getRootPanel(), nullptr) << "the editor's controls are real windows";
    plugin.setAudioEditor(&gui);
    gui.setAudioGraph(&plugin);
    hx::ParameterConversions const table(plugin);
    ASSERT_EQ(table.getCount(), 624);

    std::vector<float> const host = hostValues();
    std::vector<float> const plain = plainValues();
    for (int id = -2; id <= 625; ++id) {
        for (float v : host) {
            ASSERT_TRUE(same(gui.getParameterRastered(id, v), table.getRastered(id, v)))
                << "id " << id << " host value " << v << ": editor " << gui.getParameterRastered(id, v) << ", table "
                << table.getRastered(id, v);
        }
        for (float p : plain) {
            ASSERT_TRUE(same(gui.getParameterNormalized(id, p), table.getNormalized(id, p)))
                << "id " << id << " plain value " << p << ": editor " << gui.getParameterNormalized(id, p) << ", table "
                << table.getNormalized(id, p);
        }
    }

    // What the layout says, read back: the menus' index counts, the knob, the
    // reserved ids and the waveform points.
    struct Row
    {
        int id;
        ParameterConversion conversion;
    };
    Row const rows[] = {{0, ParameterConversion::steps(18)},     {1, ParameterConversion::steps(10)},
                        {2, ParameterConversion::steps(10)},     {3, ParameterConversion::steps(3)},
                        {4, ParameterConversion::steps(2)},      {5, ParameterConversion::continuous()},
                        {6, ParameterConversion::none()},        {23, ParameterConversion::none()},
                        {24, ParameterConversion::continuous()}, {623, ParameterConversion::continuous()},
                        {624, ParameterConversion::none()},      {-1, ParameterConversion::none()}};
    for (Row const& row : rows) {
        EXPECT_TRUE(table.get(row.id) == row.conversion) << row.id;
    }
}

} // namespace
