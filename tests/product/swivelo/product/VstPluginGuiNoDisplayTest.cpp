// The product editor in a process without a display (a host started from a
// console, a render server): the toolkit cannot start, so the editor builds
// no window, routes values without controls and refuses every host window
// instead of ending the host's process. Run with DISPLAY unset.

#include "product/swivelo/product/VstPluginGui.h"

#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

TEST(VstPluginGuiWithoutADisplay, RoutesNothingShowsNothingAndRefusesToOpen)
{
    if (std::getenv("DISPLAY") != nullptr) {
        GTEST_SKIP() << "needs a process without a display";
    }
    hx::Globals globals;
    hx::Plugin plugin(&globals);
    {
        hx::VstPluginGui gui(&globals, &plugin);
        plugin.setAudioEditor(&gui);
        gui.setAudioGraph(&plugin);
        plugin.setWaveControlListener(&gui);

        EXPECT_EQ(gui.getRootPanel(), nullptr);
        EXPECT_EQ(gui.getWaveControl(), nullptr);
        EXPECT_EQ(gui.getParameterHandlers().size(), 624u);
        for (int id : {0, 2, 4, 5, 24, 623}) {
            plugin.setParameter(id, 1.0f);
            EXPECT_EQ(gui.getParameterRastered(id, 0.5f), 0.0f) << id;
        }
        std::thread([&] {
            gui.waveDisplayChanged();
            gui.pluginBypassed(true);
        }).join();
        plugin.suspend();
        plugin.resume();
        gui.infoLabelChanged("text");
        gui.applyPendingValues();
        gui.applyPendingUpdates();
        int window = 42;
        EXPECT_FALSE(gui.open(&window));
        EXPECT_FALSE(gui.isOpen());
        gui.close();
    }
    SUCCEED();
}

} // namespace
