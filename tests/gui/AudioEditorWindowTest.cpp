/*
 * Checks AudioEditor's window life on X11. The editor builds its panel tree in a hidden wxFrame.
 * open() wraps the host's native window and reparents the root panel into the wrapper, and close()
 * moves the panel back to the frame. StandInHost creates, types and destroys host windows on a
 * live display. FakeWaveControl writes each OpenGL view request to glLog, which shows whether the
 * splash or the app panel is on screen. Further tests check the offset rule that moves the root
 * panel below a taller host child, repeated opens, refused windows, and destroying the editor with
 * or without close.
 */
#include "gui/AudioEditor.h"

#include "gui/FakeWaveControl.h"
#include "gui/base/ImagePanel.h"
#include "gui/base/SkinImages.h"
#include "gui/base/WxWindow.h"
#include "gui/control/Splash.h"
#include "shared/Globals.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/StandInHost.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using hxtest::asNative;
using hxtest::FakeWaveControl;
using hxtest::StandInHost;
using hxtest::xidOf;

// Expected editor size; the frame, panels and host window are all checked against these two
// values.
constexpr int kWidth = 499;
constexpr int kHeight = 669;

class AudioEditorWindowTest : public ::testing::Test
{
protected:
    // Registers a FakeWaveControl on the app panel, so the editor's OpenGL requests end up in
    // glLog.
    AudioEditorWindowTest()
        : editor(new hx::AudioEditor(&globals, hx::bmp_background_xpm))
    {
        editor->registerAudioControl(new FakeWaveControl(&globals, editor.get(), editor->getAppPanel(), &glLog));
    }
    ~AudioEditorWindowTest() override
    {
        // Members are destroyed in reverse order, which would destroy `host` before `editor`;
        // resetting here removes the editor while the display is still open, and the pump then
        // runs its pending events.
        editor.reset();
        hxtest::pump();
    }

    // The wrapper's own X window and whether it sits, mapped, in `host`.
    bool embeddedIn(Window hostWindow)
    {
        // None when no wrapper exists. pumpUntil processes events while it retries, so the parent
        // is read from the host's side of the X tree after the reparent has taken effect.
        Window own = xidOf(editor->getHostWindow());
        return own != None && hxtest::pumpUntil([&] { return this->host.parentOf(own) == hostWindow; });
    }

    hx::Globals globals;
    std::vector<std::string> glLog;
    std::unique_ptr<hx::AudioEditor> editor;
    // Declared last, so it outlives the other members only when the destructor resets the editor
    // first.
    StandInHost host;
};

TEST_F(AudioEditorWindowTest, BuildsItsTreeInAHiddenFrame)
{
    EXPECT_EQ(editor->getWidth(), kWidth);
    EXPECT_EQ(editor->getHeight(), kHeight);
    ASSERT_NE(editor->getFrame(), nullptr);
    // The tree exists before any host window; the frame only holds it and stays hidden.
    EXPECT_FALSE(editor->getFrame()->IsShown());
    EXPECT_EQ(editor->getFrame()->GetTitle(), "Norvantis");
    EXPECT_EQ(editor->getRootPanel()->GetParent(), editor->getFrame());
    EXPECT_EQ(editor->getRootPanel()->GetSize(), wxSize(kWidth, kHeight));
    EXPECT_EQ(editor->getAppPanel()->GetParent(), editor->getRootPanel());
    EXPECT_EQ(editor->getAppPanel()->GetSize(), wxSize(kWidth, kHeight));
    EXPECT_EQ(editor->getSplash()->GetParent(), editor->getRootPanel());
    EXPECT_EQ(editor->getSplash()->GetSize(), wxSize(kWidth, kHeight));
    // No wrapper exists until open(); the calls below therefore produce no glLog entries and the
    // offset stays 0.
    EXPECT_EQ(editor->getHostWindow(), nullptr);
    // No host window yet: the view requests go nowhere.
    editor->ShowOpenGL(true);
    editor->RefreshOpenGL();
    editor->MoveOpenGL(wxPoint(1, 2));
    EXPECT_TRUE(glLog.empty());
    EXPECT_EQ(editor->getOffsetToHostWindow(), 0);
}

TEST_F(AudioEditorWindowTest, EmbeddedHostAdoptsTheEditorOnTheAboutScreenAndSurvivesClose)
{
    ASSERT_NE(host.display, nullptr);
    Window frame = host.makeTopLevel(kWidth, kHeight);
    // Child of the top-level with the editor's size, which is how an embedding host offers its
    // slot.
    Window slot = host.makeWindow(frame, 0, 0, kWidth, kHeight);

    ASSERT_TRUE(editor->open(asNative(slot)));
    ASSERT_NE(editor->getHostWindow(), nullptr);
    EXPECT_EQ(editor->getRootPanel()->GetParent(), editor->getHostWindow());
    EXPECT_TRUE(embeddedIn(slot));
    EXPECT_EQ(editor->getRootPanel()->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(editor->getRootPanel()->GetSize(), wxSize(kWidth, kHeight));
    // An embedded host opens on the splash with the app panel hidden, so the wave control's only
    // request is "hide".
    EXPECT_TRUE(editor->getSplash()->IsShown());
    EXPECT_FALSE(editor->getAppPanel()->IsShown());
    EXPECT_EQ(glLog, std::vector<std::string>({"hide"}));
    EXPECT_TRUE(hxtest::pumpUntil([&] { return editor->getRootPanel()->IsShownOnScreen(); }));
    Window own = xidOf(editor->getHostWindow());
    XWindowAttributes attributes{};
    EXPECT_TRUE(hxtest::pumpUntil([&] {
        // XSync flushes the request queue and waits, so the attributes read next reflect the
        // wrapper's current size.
        XSync(host.display, False);
        return XGetWindowAttributes(host.display, own, &attributes) != 0 && attributes.width == kWidth &&
               attributes.height == kHeight;
    }));

    // close() returns the root panel to the hidden frame, drops the wrapper and hides the wave
    // view again.
    editor->close();
    EXPECT_EQ(editor->getRootPanel()->GetParent(), editor->getFrame());
    EXPECT_EQ(editor->getHostWindow(), nullptr);
    EXPECT_EQ(glLog.back(), "hide");
    hxtest::pump();
    // Closing leaves the host's window alone; the host destroys it only below.
    EXPECT_TRUE(host.exists(slot));
    // The host destroys its window after close, as hosts do; nothing of the
    // editor is left inside it.
    host.destroy(frame);
    hxtest::pump();
    EXPECT_FALSE(host.exists(slot));

    // A second open, in a new window, works.
    Window frame2 = host.makeTopLevel(kWidth, kHeight);
    // A new window after the old one was destroyed, to show close left no state tied to it.
    Window slot2 = host.makeWindow(frame2, 0, 0, kWidth, kHeight);
    ASSERT_TRUE(editor->open(asNative(slot2)));
    EXPECT_TRUE(embeddedIn(slot2));
    editor->close();
    host.destroy(frame2);
    hxtest::pump();
}

TEST_F(AudioEditorWindowTest, RefusedWindowsKeepThePanelInItsFrame)
{
    ASSERT_NE(host.display, nullptr);
    // A null handle is refused and the panel stays in its frame.
    EXPECT_FALSE(editor->open(nullptr));
    EXPECT_EQ(editor->getRootPanel()->GetParent(), editor->getFrame());
    // A window that never existed (or the host destroyed) cannot be adopted.
    Window gone = host.makeTopLevel(10, 10);
    // Destroyed before open, so open() receives the id of a window that no longer exists.
    host.destroy(gone);
    EXPECT_FALSE(editor->open(asNative(gone)));
    EXPECT_EQ(editor->getRootPanel()->GetParent(), editor->getFrame());
    EXPECT_EQ(editor->getHostWindow(), nullptr);
    // A close without an open is harmless.
    editor->close();
    // A close() with no open leaves the panel in place.
    EXPECT_EQ(editor->getRootPanel()->GetParent(), editor->getFrame());
}

TEST_F(AudioEditorWindowTest, OpenWithoutCloseReusesOrReplacesTheWrapper)
{
    ASSERT_NE(host.display, nullptr);
    Window first = host.makeWindow(host.makeTopLevel(kWidth, kHeight), 0, 0, kWidth, kHeight);
    Window second = host.makeWindow(host.makeTopLevel(kWidth, kHeight), 0, 0, kWidth, kHeight);
    ASSERT_TRUE(editor->open(asNative(first)));
    hx::WxWindow* wrapper = editor->getHostWindow();
    // Same native window again: the wrapper pointer stays the same.
    ASSERT_TRUE(editor->open(asNative(first)));
    EXPECT_EQ(editor->getHostWindow(), wrapper);
    EXPECT_TRUE(embeddedIn(first));
    // Another window: the old wrapper goes, the root panel survives the move
    // and the old host window stays.
    ASSERT_TRUE(editor->open(asNative(second)));
    // The move to a second window re-embeds the existing root panel and app panel, and leaves the
    // first window in place.
    EXPECT_TRUE(embeddedIn(second));
    EXPECT_EQ(editor->getRootPanel()->GetParent(), editor->getHostWindow());
    EXPECT_EQ(editor->getAppPanel()->GetParent(), editor->getRootPanel());
    EXPECT_TRUE(host.exists(first));
    editor->close();
    EXPECT_TRUE(host.exists(first));
    EXPECT_TRUE(host.exists(second));
}

TEST_F(AudioEditorWindowTest, FloatingHostOpensOnTheEditorWithTheViewMadeTwice)
{
    ASSERT_NE(host.display, nullptr);
    Window palette = host.makeTopLevel(kWidth, kHeight, "palette");
    // The utility window type makes the editor treat the host as floating, which opens on the app
    // panel. glLog shows the view being shown, hidden and shown again.
    host.setWindowType(palette, "_NET_WM_WINDOW_TYPE_UTILITY");
    ASSERT_TRUE(editor->open(asNative(palette)));
    EXPECT_TRUE(editor->isFloatingWindow());
    EXPECT_FALSE(editor->getSplash()->IsShown());
    EXPECT_TRUE(editor->getAppPanel()->IsShown());
    EXPECT_EQ(glLog, std::vector<std::string>({"show", "hide", "show"}));
    glLog.clear();
    editor->RefreshOpenGL();
    editor->MoveOpenGL(wxPoint(5, 5));
    // With a host window, refresh and move requests now reach the wave control.
    EXPECT_EQ(glLog, std::vector<std::string>({"refresh", "move"}));
    editor->close();
}

TEST(AudioEditorOffset, TallestHostChildRule)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        std::vector<double> heights;
        int expected;
        char const* label;
    };
    // The offset is the tallest usable child height, truncated, minus the editor height: 700 - 669
    // = 31, 699.9 truncates to 699 for 30, and 600 gives -69. With no usable child the height
    // counts as 0, giving -669, and an infinite height is capped so that INT_MAX - 669 results.
    Row const rows[] = {
        {{700.0}, 31, "taller child moves the editor down"},
        {{669.0}, 0, "as tall as the editor: no move"},
        {{600.0}, -69, "shorter: no move"},
        {{699.9}, 30, "fractions truncate toward zero"},
        {{20.0, 700.0, 300.0}, 31, "the tallest of several"},
        {{}, -669, "no children: no move"},
        {{nan, 700.0}, 31, "NaN counts as nothing"},
        {{-5.0}, -669, "negative counts as nothing"},
        {{inf}, std::numeric_limits<int>::max() - 669, "huge heights are bounded"},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(hx::AudioEditor::getOffsetForHostHeights(row.heights, 669), row.expected) << row.label;
    }
}

TEST_F(AudioEditorWindowTest, TallerHostChildMovesTheRootPanelDown)
{
    ASSERT_NE(host.display, nullptr);
    struct Row
    {
        int childHeight;
        int expectedY;
    };
    // Child 400 yields an offset of -269, but the panel's y stays 0, so a negative offset does not
    // move it.
    Row const rows[] = {{700, 31}, {669, 0}, {400, 0}};
    for (Row const& row : rows) {
        Window frame = host.makeTopLevel(kWidth, 720);
        // The host's own view beside the editor, as hosts lay out a window
        // with a toolbar.
        host.makeWindow(frame, 0, 0, 40, row.childHeight);
        // Opened on the top-level itself, with the host's 40-pixel child beside the editor.
        ASSERT_TRUE(editor->open(asNative(frame)));
        // The raw offset is reported even when negative; only the panel position stays at 0 or
        // more.
        EXPECT_EQ(editor->getOffsetToHostWindow(), row.childHeight - kHeight);
        EXPECT_EQ(editor->getRootPanel()->GetPosition(), wxPoint(0, row.expectedY)) << row.childHeight;
        EXPECT_EQ(editor->getRootPanel()->GetSize(), wxSize(kWidth, kHeight));
        editor->close();
        // close() puts the panel back at the origin, so the next row starts from the same state.
        EXPECT_EQ(editor->getRootPanel()->GetPosition(), wxPoint(0, 0));
        host.destroy(frame);
        hxtest::pump();
    }
}

TEST(AudioEditorLifetime, DestroyedWhileOpenOrAfterCloseLeavesTheHostWindow)
{
    StandInHost host;
    ASSERT_NE(host.display, nullptr);
    // Runs once with close before deletion and once with deletion while the editor is still open.
    for (bool closeFirst : {true, false}) {
        hx::Globals globals;
        Window frame = host.makeTopLevel(kWidth, kHeight);
        Window slot = host.makeWindow(frame, 0, 0, kWidth, kHeight);
        // Held in a raw pointer because each pass deletes it at a chosen point.
        auto* editor = new hx::AudioEditor(&globals, hx::bmp_background_xpm);
        ASSERT_TRUE(editor->open(asNative(slot)));
        if (closeFirst) {
            editor->close();
        }
        delete editor;
        hxtest::pump();
        // The slot survives either order, so deleting the editor never destroys the host's window.
        EXPECT_TRUE(host.exists(slot)) << closeFirst;
        host.destroy(frame);
        hxtest::pump();
    }
}

} // namespace
