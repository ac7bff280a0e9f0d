// The shell converts host values through a table built from the product
// editor's layout, with or without the editor. The table must agree with the
// editor's own controls for every parameter id and value, and an instance
// without an editor must read, write and save exactly what one with the
// product editor does.

#include "audio/base/Parameter.h"
#include "audio/base/ParameterConversion.h"
#include "audio/base/Port.h"
#include "product/swivelo/product/ParameterConversions.h"
#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/VstPluginGui.h"
#include "shared/Globals.h"
#include "support/FakeHost.h"
#include "utility/BundleLookup.h"
#include "wrapper/vst/VstPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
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

// Two instances of the shell, one with the product editor and one without
// any: through the effect record they read every id alike in every program,
// save byte-identical chunks, and load each other's.
TEST(VstPluginConversionsTest, AnInstanceWithoutAnEditorReadsAndSavesWhatOneWithTheEditorDoes)
{
    std::string const image = std::string(SWIVELO_BUILT_BUNDLE_DIR) + "/Contents/x86_64-linux/Swivelo.so";
    SetOwnImagePathForTesting(image.c_str());
    ExitMachOLibrary();
    hxtest::FakeHost host;
    hx::Globals* const windowedGlobals = new hx::Globals();
    hx::Plugin* const windowedGraph = new hx::Plugin(windowedGlobals);
    hx::VstPlugin* const windowed = new hx::VstPlugin(
        windowedGlobals, windowedGraph, new hx::VstPluginGui(windowedGlobals, windowedGraph), host.callback());
    hx::Globals* const bareGlobals = new hx::Globals();
    hx::VstPlugin* const bare =
        new hx::VstPlugin(bareGlobals, new hx::Plugin(bareGlobals), nullptr, hxtest::FakeHost::callback());
    hx::AEffect* const a = windowed->getAeffect();
    hx::AEffect* const b = bare->getAeffect();
    EXPECT_NE(a->flags & hx::effFlagsHasEditor, 0);
    EXPECT_EQ(b->flags & hx::effFlagsHasEditor, 0);

    auto chunk = [](hx::AEffect* effect, bool program) {
        void* data = nullptr;
        intptr_t const size = effect->dispatcher(effect, hx::effGetChunk, program ? 1 : 0, 0, &data, 0.0f);
        unsigned char const* bytes = static_cast<unsigned char const*>(data);
        return size > 0 ? std::vector<unsigned char>(bytes, bytes + size) : std::vector<unsigned char>();
    };
    for (int program = 0; program < 16; ++program) {
        for (hx::AEffect* effect : {a, b}) {
            effect->dispatcher(effect, hx::effSetProgram, 0, program, nullptr, 0.0f);
            // Host writes on top: menus, the speed, points, a reserved id.
            for (int id : {0, 1, 2, 3, 4, 5, 10, 24, 300, 623}) {
                effect->setParameter(effect, id, static_cast<float>((id * 7 + program * 3) % 17) / 16.0f);
            }
        }
        for (int id = 0; id < 624; ++id) {
            ASSERT_EQ(a->getParameter(a, id), b->getParameter(b, id)) << "program " << program << " id " << id;
        }
    }
    std::vector<unsigned char> const bank = chunk(a, false);
    ASSERT_EQ(bank.size(), 40388u);
    EXPECT_EQ(chunk(b, false), bank);
    EXPECT_EQ(chunk(b, true), chunk(a, true));

    // Each loads the other's bank and hands it back unchanged.
    b->dispatcher(b, hx::effSetProgram, 0, 2, nullptr, 0.0f);
    std::vector<unsigned char> fromBare = chunk(b, false);
    std::vector<unsigned char> fromWindowed = bank;
    EXPECT_EQ(a->dispatcher(a, hx::effSetChunk, 0, static_cast<intptr_t>(fromBare.size()), fromBare.data(), 0.0f), 1);
    EXPECT_EQ(
        b->dispatcher(b, hx::effSetChunk, 0, static_cast<intptr_t>(fromWindowed.size()), fromWindowed.data(), 0.0f), 1);
    EXPECT_EQ(chunk(a, false), fromBare);
    EXPECT_EQ(chunk(b, false), bank);

    a->dispatcher(a, hx::effClose, 0, 0, nullptr, 0.0f);
    b->dispatcher(b, hx::effClose, 0, 0, nullptr, 0.0f);
    SetOwnImagePathForTesting(nullptr);
}

} // namespace
