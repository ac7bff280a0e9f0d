/*
 * Checks the product editor built on a real plug-in graph: where each control sits, which
 * parameter ids reach which controls, how values and button clicks travel between editor and
 * graph, and how a host window adopts the editor. Instance wires one graph and one editor both
 * ways, and controlAt looks up the controls the editor registered for a parameter id, in
 * registration order. Behaviour tests set values through Plugin::setParameter, sometimes from a
 * second thread, then let the toolkit thread take them through applyPendingValues,
 * applyPendingUpdates or an idle turn. The open fixture creates a top-level host window and a
 * child slot, and closes the editor before those windows are destroyed.
 */
#include "product/swivelo/product/VstPluginGui.h"

#include "audio/base/Parameter.h"
#include "audio/base/Port.h"
#include "gui/base/ImagePanel.h"
#include "gui/base/WxWindow.h"
#include "gui/control/Button.h"
#include "gui/control/InfoLabel.h"
#include "gui/control/Knob.h"
#include "gui/control/Label.h"
#include "gui/control/Menu.h"
#include "gui/control/ParamDisplay.h"
#include "gui/control/Splash.h"
#include "gui/control/SplashClickArea.h"
#include "gui/control/WaveControl.h"
#include "gui/control/WaveControlGlCanvas.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/StandInHost.h"

#include <gtest/gtest.h>

#include <wx/panel.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using hx::Plugin;
using hx::VstPluginGui;
using hx::WaveControl;
using hxtest::asNative;
using hxtest::StandInHost;

// The editor's size, checked against getWidth and getHeight and against the adopted window's
// attributes.
constexpr int kWidth = 499;
constexpr int kHeight = 669;
// Parameter ids as the tests address them; the point parameters run from
// Plugin::FIRST_POINT_PARAMETER up to Plugin::PARAMETER_COUNT.
constexpr int kLoopLengthId = 0;
constexpr int kUsedWaveId = 1;
constexpr int kVisibleWaveId = 2;
constexpr int kInterpolationId = 3;
constexpr int kLfoTypeId = 4;
constexpr int kSpeedId = 5;
// Edge-case input for the value mappings; both the LFO type and the visible wave map it to their
// lowest case.
float const kNaN = std::numeric_limits<float>::quiet_NaN();

// Global across tests, so the test that reads it clears it first.
std::vector<std::string> s_launched;
// Replaces the browser launch: it only records the URL and ignores the integer argument.
bool recordLaunch(wxString const& url, int)
{
    s_launched.push_back(url.ToStdString());
    return true;
}

// One plug-in instance's graph and editor, wired both ways as the plug-in
// constructor wires them.
struct Instance
{
    // Members are built in declaration order, so globals exists before plugin, and both exist
    // before the editor that takes their addresses.
    Instance()
        : plugin(&globals)
        , gui(new VstPluginGui(&globals, &plugin))
    {
        // Three links: graph to editor, editor to graph, and graph to editor as the waveform
        // listener.
        plugin.setAudioEditor(gui.get());
        gui->setAudioGraph(&plugin);
        plugin.setWaveControlListener(gui.get());
    }
    ~Instance()
    {
        // Resetting first and pumping afterwards lets the toolkit run whatever the editor's
        // teardown queued while plugin and globals are still alive.
        gui.reset();
        hxtest::pump();
    }
    WaveControl* wave() const { return gui->getWaveControl(); }
    // Reads the port value of every point parameter in id order, so two instances or two moments
    // can be compared as plain vectors.
    std::vector<float> pointValues()
    {
        std::vector<float> values;
        for (int id = Plugin::FIRST_POINT_PARAMETER; id < Plugin::PARAMETER_COUNT; ++id) {
            values.push_back(plugin.getParameter(id)->getPort()->getValue());
        }
        return values;
    }

    hx::Globals globals;
    Plugin plugin;
    std::unique_ptr<VstPluginGui> gui;
};

// Returns the index-th control registered for id, or null when the id has no list or the list is
// too short; the dynamic_cast also gives null when the control is of another type.
template <typename T>
T* controlAt(VstPluginGui& gui, int id, size_t index)
{
    auto const& lists = gui.getAudioControls();
    auto found = lists.find(id);
    if (found == lists.end() || found->second.size() <= index) {
        return nullptr;
    }
    // Advanced step by step, since the list type gives no indexing.
    auto it = found->second.begin();
    std::advance(it, index);
    return dynamic_cast<T*>(*it);
}

TEST(VstPluginGuiLayout, BuildsEveryControlOnARealGraph)
{
    Instance instance;
    VstPluginGui& gui = *instance.gui;
    ASSERT_NE(gui.getAppPanel(), nullptr);

    // One handler slot per parameter; only "Visible Wave" and "LFO Type" hold one.
    ASSERT_EQ(gui.getParameterHandlers().size(), 624u);
    for (int id = 0; id < 624; ++id) {
        bool expected = id == kVisibleWaveId || id == kLfoTypeId;
        EXPECT_EQ(gui.getParameterHandlers()[id] != nullptr, expected) << id;
    }
    // Member-function pointers compared for identity, so each slot must hold exactly that handler.
    EXPECT_TRUE(gui.getParameterHandlers()[kVisibleWaveId] == &VstPluginGui::setVisibleWave);
    EXPECT_TRUE(gui.getParameterHandlers()[kLfoTypeId] == &VstPluginGui::setLfoType);

    // The 600 point ids lead to the one waveform editor, owned once.
    WaveControl* wave = gui.getWaveControl();
    ASSERT_NE(wave, nullptr);
    for (int id = Plugin::FIRST_POINT_PARAMETER; id < Plugin::PARAMETER_COUNT; ++id) {
        auto found = gui.getAudioControls().find(id);
        ASSERT_NE(found, gui.getAudioControls().end()) << id;
        ASSERT_EQ(found->second.size(), 1u) << id;
        EXPECT_EQ(found->second.front(), wave) << id;
    }
    // Although 600 ids map to it, the ownership list must hold the waveform editor once, or it
    // would be destroyed more than once.
    EXPECT_EQ(std::count(gui.getOwnedControls().begin(), gui.getOwnedControls().end(), wave), 1);
    EXPECT_EQ(wave->GetPosition(), wxPoint(20, 24));
    EXPECT_EQ(wave->GetSize(), wxSize(272, 610));

    // Menus, and the speed group with the knob first.
    struct MenuRow
    {
        int id;
        wxPoint position;
        int entries;
    };
    // Per menu: its id, its position and its entry count; each menu must be the only control under
    // its id.
    MenuRow const menus[] = {
        {kInterpolationId, {316, 434}, 3}, {kVisibleWaveId, {340, 220}, 10}, {kUsedWaveId, {340, 286}, 10},
        {kLfoTypeId, {340, 307}, 2},       {kLoopLengthId, {340, 328}, 18},
    };
    for (MenuRow const& row : menus) {
        hx::Menu* menu = controlAt<hx::Menu>(gui, row.id, 0);
        ASSERT_NE(menu, nullptr) << row.id;
        EXPECT_EQ(menu->GetPosition(), row.position) << row.id;
        EXPECT_EQ(menu->getMenuItemCount(), row.entries) << row.id;
        EXPECT_EQ(gui.getAudioControls().at(row.id).size(), 1u) << row.id;
    }
    // The speed group is three controls under one id, in this order: knob, caption, value display.
    ASSERT_EQ(gui.getAudioControls().at(kSpeedId).size(), 3u);
    hx::Knob* knob = controlAt<hx::Knob>(gui, kSpeedId, 0);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetRect(), wxRect(365, 328, 33, 33));
    hx::Label* caption = controlAt<hx::Label>(gui, kSpeedId, 1);
    ASSERT_NE(caption, nullptr);
    // The caption must be a plain label, not a value display.
    EXPECT_EQ(dynamic_cast<hx::ParamDisplay*>(caption), nullptr);
    EXPECT_EQ(caption->GetLabel(), "Speed");
    EXPECT_EQ(caption->GetRect(), wxRect(360, 358, 43, 13));
    hx::ParamDisplay* display = controlAt<hx::ParamDisplay>(gui, kSpeedId, 2);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetRect(), wxRect(360, 369, 43, 14));

    // Fourteen 18 x 18 buttons in three columns.
    ASSERT_EQ(gui.getButtons().size(), 14u);
    // Positions in getButtons() order, the same index that buttonClicked and buttonShiftClicked
    // take.
    wxPoint const buttonPositions[] = {{360, 28},  {314, 28}, {314, 50}, {314, 72}, {314, 94}, {314, 116}, {314, 138},
                                       {314, 160}, {337, 28}, {337, 50}, {337, 72}, {337, 94}, {360, 50},  {360, 72}};
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(gui.getButtons()[i]->GetRect(), wxRect(buttonPositions[i], wxSize(18, 18))) << i;
    }

    // Logo, link, information line; the about screen covers the panel.
    ASSERT_NE(gui.getSplashClickArea(), nullptr);
    EXPECT_EQ(gui.getSplashClickArea()->GetRect(), wxRect(400, 13, 74, 42));
    EXPECT_EQ(gui.getSplash()->getUpdateText(), "Current version is 1.0.2 | Check for updates");
    EXPECT_EQ(gui.getSplash()->getUpdateUrl(),
              "https://www.norvantis.example/web_app.py?page_name=update&product=swivelo&version=1.0.2");
    ASSERT_NE(gui.getInfoLabel(), nullptr);
    EXPECT_EQ(gui.getInfoLabel()->GetRect(), wxRect(320, 479, 140, 80));
    EXPECT_EQ(gui.getInfoLabel()->GetLabel(), "");
    // The editor registers itself as the globals' info label listener, which is how hover help
    // reaches the label.
    EXPECT_EQ(instance.globals.getInfoLabelListener(), static_cast<hx::InfoLabelListener*>(&gui));

    // A button's help text, with an empty line before the SHIFT-click hint.
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    // Entering button 2 puts its help text on the information line.
    gui.getButtons()[2]->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(gui.getInfoLabel()->GetLabel(), "Narrow pan modulation.\n\nSHIFT-click for precise adjustments.");
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    gui.getButtons()[2]->GetEventHandler()->ProcessEvent(leave);
    // Built but not opened, the editor starts on the about screen with the application panel
    // hidden.
    EXPECT_TRUE(gui.getSplash()->IsShown());
    EXPECT_FALSE(gui.getAppPanel()->IsShown());
    EXPECT_EQ(gui.getWidth(), kWidth);
    EXPECT_EQ(gui.getHeight(), kHeight);
}

TEST(VstPluginGuiLayout, LoopLengthChoiceIsOneEditOfItsIndex)
{
    Instance instance;
    hx::Menu* loopLength = controlAt<hx::Menu>(*instance.gui, kLoopLengthId, 0);
    ASSERT_NE(loopLength, nullptr);
    // Selecting entry 17 stores the index itself, 17, as the port value, not a normalised
    // fraction.
    loopLength->entrySelected(17); // "32 bars"
    EXPECT_EQ(instance.plugin.getParameter(kLoopLengthId)->getPort()->getValue(), 17.0f);
    EXPECT_EQ(loopLength->GetLabel(), "32 bars");
}

// The "LFO Type" value decides which of the "Loop Length" menu and the speed
// group shows, as the oscillator reads the type: "Fixed" from 1 on.
TEST(VstPluginGuiBehaviour, LfoTypeShowsLoopLengthOrTheSpeedGroup)
{
    Instance instance;
    VstPluginGui& gui = *instance.gui;
    struct Row
    {
        float value;
        bool fixed;
    };
    // Traced: 0.9 is not fixed, 1.0 and 1.99 are, negatives and NaN are not, 1e9 is. The last row
    // returns to 0, so the checks after the loop start from the loop length shown.
    Row const rows[] = {{0.0f, false},  {0.9f, false}, {1.0f, true}, {1.99f, true}, {-0.5f, false}, {kNaN, false},
                        {-1.0f, false}, {10.0f, true}, {1e9f, true}, {1.0f, true},  {0.0f, false}};
    for (Row const& row : rows) {
        // Set on the toolkit thread, the visibility change is already visible on the next line.
        instance.plugin.setParameter(kLfoTypeId, row.value);
        EXPECT_EQ(VstPluginGui::isFixedLfoType(row.value), row.fixed) << row.value;
        EXPECT_EQ(controlAt<hx::Menu>(gui, kLoopLengthId, 0)->IsShown(), !row.fixed) << row.value;
        // The three speed controls show and hide together.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(controlAt<hx::AudioControl>(gui, kSpeedId, i)->IsShown(), row.fixed) << row.value << " " << i;
        }
    }
    // Other parameters never change it.
    instance.plugin.setParameter(kUsedWaveId, 3.0f);
    instance.plugin.setParameter(kSpeedId, 0.5f);
    EXPECT_TRUE(controlAt<hx::Menu>(gui, kLoopLengthId, 0)->IsShown());
    EXPECT_FALSE(controlAt<hx::Knob>(gui, kSpeedId, 0)->IsShown());
}

TEST(VstPluginGuiBehaviour, VisibleWaveIsTruncatedAndClamped)
{
    Instance instance;
    struct Row
    {
        float value;
        int wave;
    };
    // Truncated toward the lower whole wave and clamped to 0..9: 3.7 gives 3, 9.99 gives 9, 10 and
    // 1e9 give 9, -1 and NaN give 0.
    Row const rows[] = {{3.7f, 3},  {0.0f, 0},  {9.0f, 9}, {9.99f, 9}, {kNaN, 0},
                        {-1.0f, 0}, {10.0f, 9}, {1e9f, 9}, {-1e9f, 0}, {5.0f, 5}};
    for (Row const& row : rows) {
        instance.plugin.setParameter(kVisibleWaveId, row.value);
        EXPECT_EQ(VstPluginGui::boundVisibleWave(row.value), row.wave) << row.value;
        EXPECT_EQ(instance.wave()->m_visibleWaveNumber, row.wave) << row.value;
    }
}

// True when the menu's label is the text of that entry, meaning the menu shows that choice.
bool showsEntry(VstPluginGui& gui, int id, int entry)
{
    hx::Menu* menu = controlAt<hx::Menu>(gui, id, 0);
    return menu->GetLabel() == menu->entryText(entry);
}

// A value from another thread still pending when a newer one is set on the
// toolkit thread is dropped: after idle the editor shows the newer one, as
// the graph holds it (automation stores 0.8 for the speed from the audio
// thread, then the user sets 0.3: the knob stays at 0.3).
TEST(VstPluginGuiBehaviour, AnOlderValueFromAnotherThreadNeverOverwritesANewerOne)
{
    // Each row: an older action run on another thread, a newer one on the toolkit thread, and a
    // check that the newer result stands.
    typedef void (*Action)(Instance&);
    typedef bool (*Shows)(Instance&);
    struct Row
    {
        char const* name;
        Action older; // on another thread
        Action newer; // on the toolkit thread
        Shows showsNewer;
    };
    Row const rows[] = {
        {"Speed", [](Instance& i) { i.plugin.setParameter(kSpeedId, 0.8f); },
         [](Instance& i) { i.gui->setParameterAutomated(kSpeedId, 0.3f); },
         [](Instance& i) {
             // For the speed, knob, value display and the graph's port must all agree on 0.3.
             return controlAt<hx::Knob>(*i.gui, kSpeedId, 0)->getValue() == 0.3f &&
                    controlAt<hx::ParamDisplay>(*i.gui, kSpeedId, 2)->getValue() == 0.3f &&
                    i.plugin.getParameter(kSpeedId)->getPort()->getValue() == 0.3f;
         }},
        {"LFO Type", [](Instance& i) { i.plugin.setParameter(kLfoTypeId, 1.0f); },
         [](Instance& i) { i.gui->setParameterAutomated(kLfoTypeId, 0.0f); },
         [](Instance& i) {
             return controlAt<hx::Menu>(*i.gui, kLoopLengthId, 0)->IsShown() &&
                    !controlAt<hx::Knob>(*i.gui, kSpeedId, 0)->IsShown() && showsEntry(*i.gui, kLfoTypeId, 0);
         }},
        {"Visible Wave", [](Instance& i) { i.plugin.setParameter(kVisibleWaveId, 6.0f); },
         [](Instance& i) { i.gui->setParameterAutomated(kVisibleWaveId, 2.0f); },
         [](Instance& i) { return i.wave()->m_visibleWaveNumber == 2 && showsEntry(*i.gui, kVisibleWaveId, 2); }},
        {"bypass", [](Instance& i) { i.gui->pluginBypassed(true); }, [](Instance& i) { i.gui->pluginBypassed(false); },
         [](Instance& i) { return !i.wave()->m_pluginBypassed; }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh instance per row, so no pending flag is carried from one row into the next.
        Instance instance;
        // Joined before the newer action, so the older value is strictly earlier.
        std::thread([&] { row.older(instance); }).join();
        row.newer(instance);
        EXPECT_TRUE(row.showsNewer(instance));
        // Checked again after the pending work is applied and again after an idle turn: neither
        // may bring the older value back.
        instance.gui->applyPendingValues();
        instance.gui->applyPendingUpdates();
        EXPECT_TRUE(row.showsNewer(instance));
        wxTheApp->ProcessIdle();
        EXPECT_TRUE(row.showsNewer(instance));
    }
}

// Every button against the waveform editor's own command on a second,
// identical instance: same clicks, same point values. A SHIFT-click without a
// handler of its own acts as the click.
TEST(VstPluginGuiBehaviour, ButtonsForwardClicksAndShiftClicksToTheCommands)
{
    typedef void (*Command)(WaveControl*);
    struct Row
    {
        int button;
        Command click;
        Command shiftClick;
        bool changesPoints;
    };
    // Per row: button index, the command a click must match and the one a SHIFT-click must match;
    // buttons 1, 8, 9, 10 and 11 use the same command both ways.
    Row const rows[] = {
        {1, [](WaveControl* w) { w->waveMirrorXAxis(); }, [](WaveControl* w) { w->waveMirrorXAxis(); }, true},
        {2, [](WaveControl* w) { w->waveScaleDiv(false); }, [](WaveControl* w) { w->waveScaleDiv(true); }, true},
        {3, [](WaveControl* w) { w->waveScaleMult(false); }, [](WaveControl* w) { w->waveScaleMult(true); }, true},
        {4, [](WaveControl* w) { w->waveDiv(false); }, [](WaveControl* w) { w->waveDiv(true); }, true},
        {5, [](WaveControl* w) { w->waveDivMove(false); }, [](WaveControl* w) { w->waveDivMove(true); }, true},
        {6, [](WaveControl* w) { w->waveMoveLeft(false); }, [](WaveControl* w) { w->waveMoveLeft(true); }, true},
        {7, [](WaveControl* w) { w->waveMoveRight(false); }, [](WaveControl* w) { w->waveMoveRight(true); }, true},
        {8, [](WaveControl* w) { w->waveFlat(); }, [](WaveControl* w) { w->waveFlat(); }, true},
        {9, [](WaveControl* w) { w->waveSine(); }, [](WaveControl* w) { w->waveSine(); }, true},
        {10, [](WaveControl* w) { w->waveTriangle(); }, [](WaveControl* w) { w->waveTriangle(); }, true},
        {11, [](WaveControl* w) { w->waveRandom(); }, [](WaveControl* w) { w->waveRandom(); }, true},
    };
    // Two identically wired instances: one driven through the buttons, one through the waveform
    // editor's commands directly.
    Instance viaButtons;
    Instance direct;
    for (Row const& row : rows) {
        for (bool shift : {false, true}) {
            // The same start shape on both: a triangle, then a step that
            // leaves it asymmetric, so that every command changes something.
            std::vector<float> start;
            // Both get the same start shape, so start is valid for either.
            for (Instance* instance : {&viaButtons, &direct}) {
                instance->wave()->waveTriangle();
                instance->wave()->waveMoveLeft(false);
                start = instance->pointValues();
            }
            // Both sides are reseeded with the same value, so both start from the same std::rand
            // sequence.
            std::srand(4711);
            if (shift) {
                viaButtons.gui->buttonShiftClicked(row.button);
            } else {
                viaButtons.gui->buttonClicked(row.button);
            }
            std::srand(4711);
            (shift ? row.shiftClick : row.click)(direct.wave());
            EXPECT_EQ(viaButtons.pointValues(), direct.pointValues()) << row.button << " shift " << shift;
            // Buttons 9 and 10 are exempt from the must-change check.
            if (row.changesPoints && row.button != 9 && row.button != 10) {
                EXPECT_NE(viaButtons.pointValues(), start) << row.button << " shift " << shift;
            }
        }
    }
    // The precise variants really are other commands.
    for (int button : {2, 3, 4, 5, 6, 7}) {
        // Indexed by the shift flag: 0 for the click, 1 for the SHIFT-click.
        std::vector<float> results[2];
        for (bool shift : {false, true}) {
            viaButtons.wave()->waveTriangle();
            viaButtons.wave()->waveMoveLeft(false);
            shift ? viaButtons.gui->buttonShiftClicked(button) : viaButtons.gui->buttonClicked(button);
            results[shift] = viaButtons.pointValues();
        }
        EXPECT_NE(results[0], results[1]) << button;
    }

    // Zoom: click and SHIFT-click both step the zoom.
    for (bool shift : {false, true}) {
        // m_marginX serves as the zoom state; the direct instance is set to the same value, so
        // both step from the same point.
        int before = viaButtons.wave()->m_marginX;
        direct.wave()->m_marginX = before;
        shift ? viaButtons.gui->buttonShiftClicked(0) : viaButtons.gui->buttonClicked(0);
        direct.wave()->zoomWidth();
        EXPECT_EQ(viaButtons.wave()->m_marginX, direct.wave()->m_marginX) << shift;
        EXPECT_NE(viaButtons.wave()->m_marginX, before) << shift;
    }

    // Copy and paste: a snapshot taken by button 12 is recalled by button 13,
    // also by SHIFT-clicks.
    for (bool shift : {false, true}) {
        // The sine is copied, overwritten by a flat line, then pasted back; the paste must restore
        // it exactly.
        viaButtons.wave()->waveSine();
        std::vector<float> sine = viaButtons.pointValues();
        shift ? viaButtons.gui->buttonShiftClicked(12) : viaButtons.gui->buttonClicked(12);
        EXPECT_TRUE(viaButtons.wave()->m_snapshotValid);
        viaButtons.wave()->waveFlat();
        EXPECT_NE(viaButtons.pointValues(), sine);
        shift ? viaButtons.gui->buttonShiftClicked(13) : viaButtons.gui->buttonClicked(13);
        EXPECT_EQ(viaButtons.pointValues(), sine) << shift;
    }
}

// An editor opened in a stand-in host window, on the editor (the about screen
// closed), so that its waveform view paints.
class VstPluginGuiOpenTest : public ::testing::Test
{
protected:
    // A top-level host window and a child slot of the editor's size at its origin, which the
    // editor is opened into.
    VstPluginGuiOpenTest()
    {
        frame = host.makeTopLevel(kWidth, kHeight);
        slot = host.makeWindow(frame, 0, 0, kWidth, kHeight);
    }
    ~VstPluginGuiOpenTest() override
    {
        // The editor is closed before the host windows go. The host member is destroyed before the
        // instance, so the editor must already be closed by then.
        instance.gui->close();
        host.destroy(frame);
        hxtest::pump();
    }
    // A left release at (5, 5) on the about screen closes it; the helper then waits until the
    // waveform view is on screen.
    void openOnTheEditor()
    {
        ASSERT_TRUE(instance.gui->open(asNative(slot)));
        wxMouseEvent release(wxEVT_LEFT_UP);
        release.SetPosition(wxPoint(5, 5));
        instance.gui->getSplash()->GetEventHandler()->ProcessEvent(release);
        ASSERT_NE(instance.wave()->getGlCanvas(), nullptr);
        ASSERT_TRUE(hxtest::pumpUntil([&] { return instance.wave()->getGlCanvas()->IsShownOnScreen(); }));
        hxtest::pump();
    }

    Instance instance;
    StandInHost host;
    // X11 window ids, None while no window exists.
    Window frame = None;
    Window slot = None;
};

TEST_F(VstPluginGuiOpenTest, HostAdoptsTheEditorAndSurvivesCloseAndItsOwnDestruction)
{
    ASSERT_NE(host.display, nullptr);
    VstPluginGui& gui = *instance.gui;
    EXPECT_FALSE(gui.isOpen());
    // Built, never shown: no waveform view yet, so no OpenGL driver loaded.
    EXPECT_EQ(instance.wave()->getGlCanvas(), nullptr);
    ASSERT_TRUE(gui.open(asNative(slot)));
    EXPECT_TRUE(gui.isOpen());
    // The X window id of the editor's own window, polled until the X server reports the editor's
    // size and the slot as its parent.
    Window own = hxtest::xidOf(gui.getHostWindow());
    XWindowAttributes attributes{};
    EXPECT_TRUE(hxtest::pumpUntil([&] {
        // Flushes pending requests, so the attributes and parent read afterwards are the server's
        // current ones.
        XSync(host.display, False);
        return XGetWindowAttributes(host.display, own, &attributes) != 0 && attributes.width == kWidth &&
               attributes.height == kHeight && host.parentOf(own) == slot;
    }));
    EXPECT_EQ(gui.getRootPanel()->GetSize(), wxSize(kWidth, kHeight));
    // Embedded: on the about screen, with no waveform view.
    EXPECT_TRUE(gui.getSplash()->IsShown());
    EXPECT_EQ(instance.wave()->getGlCanvas(), nullptr);

    // After closing, the old windows are destroyed and a new pair is made, so the reopen is
    // checked against a different parent.
    gui.close();
    EXPECT_FALSE(gui.isOpen());
    host.destroy(frame);
    hxtest::pump();
    frame = host.makeTopLevel(kWidth, kHeight);
    slot = host.makeWindow(frame, 0, 0, kWidth, kHeight);
    ASSERT_TRUE(gui.open(asNative(slot)));
    EXPECT_TRUE(gui.isOpen());
    gui.close();
    // A window that cannot be adopted leaves the editor closed.
    Window gone = host.makeTopLevel(10, 10);
    host.destroy(gone);
    EXPECT_FALSE(gui.open(asNative(gone)));
    EXPECT_FALSE(gui.isOpen());
}

TEST_F(VstPluginGuiOpenTest, AboutScreenLinkAndCloseThroughTheLauncher)
{
    ASSERT_NE(host.display, nullptr);
    s_launched.clear();
    // The launcher is swapped for recordLaunch so that no browser starts; it is reset to null at
    // the end of the test.
    hx::Splash::setBrowserLauncher(recordLaunch);
    VstPluginGui& gui = *instance.gui;
    ASSERT_TRUE(gui.open(asNative(slot)));
    hx::Splash* splash = gui.getSplash();
    // The link rectangle is only known once the about screen has painted, so it repaints until the
    // rectangle is no longer empty.
    ASSERT_TRUE(hxtest::pumpUntil([&] {
        splash->Refresh();
        splash->Update();
        return !splash->getLinkRect().IsEmpty();
    }));
    EXPECT_EQ(splash->getLinkRect().GetPosition(), wxPoint(31, 540));
    wxMouseEvent release(wxEVT_LEFT_UP);
    // Inside the link, which starts at (31, 540): the URL is launched and the about screen stays.
    release.SetPosition(wxPoint(40, 545));
    splash->GetEventHandler()->ProcessEvent(release);
    EXPECT_EQ(s_launched,
              std::vector<std::string>(
                  {"https://www.norvantis.example/web_app.py?page_name=update&product=swivelo&version=1.0.2"}));
    EXPECT_TRUE(splash->IsShown());
    // Outside the link: the about screen closes, the application panel shows and the waveform view
    // is created.
    release.SetPosition(wxPoint(200, 200));
    splash->GetEventHandler()->ProcessEvent(release);
    EXPECT_FALSE(splash->IsShown());
    EXPECT_TRUE(gui.getAppPanel()->IsShown());
    EXPECT_NE(instance.wave()->getGlCanvas(), nullptr);
    // The logo opens the about screen again and removes the view.
    release.SetPosition(wxPoint(5, 5));
    gui.getSplashClickArea()->GetEventHandler()->ProcessEvent(release);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(instance.wave()->getGlCanvas(), nullptr);
    hx::Splash::setBrowserLauncher(nullptr);
}

// Notices from the audio thread and values from host threads only raise
// flags; the toolkit thread applies them when it next runs its events.
TEST_F(VstPluginGuiOpenTest, OtherThreadsOnlyFlagAndTheToolkitThreadRepaints)
{
    ASSERT_NE(host.display, nullptr);
    openOnTheEditor();
    VstPluginGui& gui = *instance.gui;
    int paints = 0;
    // Counts paints; Skip lets the view's own painting still run.
    instance.wave()->getGlCanvas()->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    // The paints caused by opening are pumped through first, then discarded.
    hxtest::pump();
    paints = 0;

    // Run off the toolkit thread, so none of these may touch a window directly.
    std::thread([&] {
        gui.waveDisplayChanged();
        instance.plugin.setParameter(kLfoTypeId, 1.0f);
        instance.plugin.setParameter(kVisibleWaveId, 6.0f);
        gui.pluginBypassed(true);
    }).join();
    EXPECT_TRUE(gui.isWaveRepaintPending());
    EXPECT_EQ(paints, 0);
    // Not yet applied: the windows are the toolkit thread's.
    EXPECT_TRUE(controlAt<hx::Menu>(gui, kLoopLengthId, 0)->IsShown());
    EXPECT_EQ(instance.wave()->m_visibleWaveNumber, 0);
    EXPECT_FALSE(instance.wave()->m_pluginBypassed);

    // The toolkit thread takes the flags.
    gui.applyPendingValues();
    gui.applyPendingUpdates();
    EXPECT_FALSE(gui.isWaveRepaintPending());
    // A repaint request: the view paints when the toolkit runs its events.
    EXPECT_EQ(paints, 0);
    // The repaint arrives only when the toolkit runs its events.
    EXPECT_TRUE(hxtest::pumpUntil([&] { return paints > 0; }));
    EXPECT_FALSE(controlAt<hx::Menu>(gui, kLoopLengthId, 0)->IsShown());
    EXPECT_TRUE(controlAt<hx::Knob>(gui, kSpeedId, 0)->IsShown());
    EXPECT_EQ(instance.wave()->m_visibleWaveNumber, 6);
    EXPECT_TRUE(instance.wave()->m_pluginBypassed);

    // On the toolkit thread the bypass look follows at once.
    gui.pluginBypassed(false);
    EXPECT_FALSE(instance.wave()->m_pluginBypassed);

    // The toolkit's own idle turn takes them as well.
    std::thread([&] { instance.plugin.setParameter(kLfoTypeId, 0.0f); }).join();
    EXPECT_FALSE(controlAt<hx::Menu>(gui, kLoopLengthId, 0)->IsShown());
    // The idle turn applies the pending LFO type, so the loop length menu shows again.
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(controlAt<hx::Menu>(gui, kLoopLengthId, 0)->IsShown());
}

} // namespace
