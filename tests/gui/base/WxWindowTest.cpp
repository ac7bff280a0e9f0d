#include "gui/base/WxWindow.h"

#include "support/gui/GuiTestSupport.h"
#include "support/gui/StandInHost.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <X11/Xlib.h>

namespace {

using hxtest::asNative;
using hxtest::StandInHost;
using hxtest::xidOf;

// Every host window and the wrapper use this size, so a wrong size on the adopted window shows up
// in the attribute checks.
constexpr int kEditorWidth = 499;
constexpr int kEditorHeight = 669;

// The host's windows here are all of the editor's size, at (10, 10) in their
// parent, and named, as a host names its editor window.
Window makeHostWindow(StandInHost& host, Window parent, char const* title, bool map = true)
{
    return host.makeWindow(parent, 10, 10, kEditorWidth, kEditorHeight, map, title);
}

Window makeHostTopLevel(StandInHost& host, char const* title)
{
    return makeHostWindow(host, DefaultRootWindow(host.display), title);
}

// The wrapper's parent as the host sees it once the toolkit's requests have
// reached the server.
Window parentSeenByHost(StandInHost& host, Window own)
{
    // The toolkit queues its X requests. Pumping lets it send them, and XSync on the host's own
    // connection waits until the server has handled them, so the parent read next is current.
    hxtest::pump();
    XSync(host.display, False);
    return host.parentOf(own);
}

// Deletes the wrapper; whether the host's window still exists afterwards.
bool hostWindowOutlives(hx::WxWindow* wrapper, StandInHost& host, Window hostWindow)
{
    // The pump lets the toolkit's detach and destroy requests reach the server before existence is
    // checked.
    delete wrapper;
    hxtest::pump();
    return host.exists(hostWindow);
}

TEST(WxWindow, AdoptsTheHostWindowAndDetachesWithoutDestroyingIt)
{
    StandInHost host;
    ASSERT_NE(host.display, nullptr);
    Window child = makeHostWindow(host, makeHostTopLevel(host, "host frame"), "editor slot");

    auto* wrapper = new hx::WxWindow(asNative(child));
    ASSERT_TRUE(wrapper->IsAdopted());
    wrapper->SetSize(kEditorWidth, kEditorHeight);
    auto* panel = new wxPanel(wrapper, wxID_ANY, wxPoint(0, 0), wxSize(kEditorWidth, kEditorHeight));
    Window own = xidOf(wrapper);
    ASSERT_NE(own, static_cast<Window>(None));

    XWindowAttributes attributes{};
    // Mapping and resizing happen asynchronously, so this polls until the window is viewable and
    // exactly the editor's size, rather than checking once.
    EXPECT_TRUE(hxtest::pumpUntil([&] {
        XSync(host.display, False);
        return XGetWindowAttributes(host.display, own, &attributes) != 0 && attributes.map_state == IsViewable &&
               attributes.width == kEditorWidth && attributes.height == kEditorHeight;
    }));
    EXPECT_EQ(host.parentOf(own), child);
    EXPECT_EQ(attributes.width, kEditorWidth);
    EXPECT_EQ(attributes.height, kEditorHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_TRUE(wrapper->IsShown());
    EXPECT_TRUE(panel->IsShownOnScreen());

    // An embedded child window: its attributes count as unreadable.
    EXPECT_EQ(wrapper->GetWindowStyleFlag(), 0);
    EXPECT_FALSE(wrapper->IsFloatingWindow());
    EXPECT_EQ(wrapper->GetName(), "editor slot");
    // Although it is embedded in a host window, the wrapper counts as top level to the toolkit.
    EXPECT_TRUE(wrapper->IsTopLevel());
    // A freshly reserved id, from the toolkit's automatic (negative) range.
    EXPECT_GE(wrapper->GetId(), wxID_AUTO_LOWEST);
    EXPECT_LE(wrapper->GetId(), wxID_AUTO_HIGHEST);

    // A null handle detaches the wrapper. Its own window leaves the child, and the later deletion
    // leaves the host's window existing and still viewable.
    wrapper->SetWindowHandle(nullptr);
    EXPECT_FALSE(wrapper->IsAdopted());
    EXPECT_NE(parentSeenByHost(host, own), child);
    EXPECT_TRUE(hostWindowOutlives(wrapper, host, child));
    EXPECT_TRUE(host.viewable(child));

    // The host then destroys its window, as hosts do after closing an editor.
    host.destroy(child);
    // The pump lets the destroy request settle before the existence check.
    hxtest::pump();
    EXPECT_FALSE(host.exists(child));
}

TEST(WxWindow, SecondHandleIsIgnoredAndDeletionDetaches)
{
    StandInHost host;
    ASSERT_NE(host.display, nullptr);
    Window first = makeHostWindow(host, makeHostTopLevel(host, "a"), "first");
    Window second = makeHostWindow(host, makeHostTopLevel(host, "b"), "second");
    auto* wrapper = new hx::WxWindow(asNative(first));
    ASSERT_TRUE(wrapper->IsAdopted());
    // The second handle changes nothing: the native handle and the parent stay the first window,
    // and the second window outlives the wrapper untouched.
    wrapper->SetWindowHandle(asNative(second));
    EXPECT_EQ(wrapper->GetNativeWindow(), asNative(first));
    Window own = xidOf(wrapper);
    EXPECT_EQ(parentSeenByHost(host, own), first);
    EXPECT_TRUE(hostWindowOutlives(wrapper, host, first));
    EXPECT_TRUE(host.exists(second));
}

TEST(WxWindow, HiddenHostWindowGivesAHiddenWrapper)
{
    StandInHost host;
    ASSERT_NE(host.display, nullptr);
    // The last argument, false, leaves the host window unmapped, and the wrapper must take over
    // that hidden state.
    Window child = makeHostWindow(host, makeHostTopLevel(host, "host"), "hidden", false);
    auto* wrapper = new hx::WxWindow(asNative(child));
    ASSERT_TRUE(wrapper->IsAdopted());
    EXPECT_FALSE(wrapper->IsShown());
    EXPECT_TRUE(hostWindowOutlives(wrapper, host, child));
}

// A top-level host window: the style follows its type and its hints.
TEST(WxWindow, TopLevelHostWindowStyleFollowsItsType)
{
    struct Row
    {
        char const* type;
        bool floating;
        long classFlags;
    };
    // Each window type selects a class. The expected style is the resize border plus the class
    // flags, for example toolbar gives 0x0040 | 0x8004 = 0x8044. Only the utility type is
    // floating, and the dialog type adds no class flags.
    Row const rows[] = {
        {"_NET_WM_WINDOW_TYPE_UTILITY", true, wxFRAME_TOOL_WINDOW},
        {"_NET_WM_WINDOW_TYPE_TOOLBAR", false, wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW},
        {"_NET_WM_WINDOW_TYPE_SPLASH", false, wxNO_BORDER | wxFRAME_TOOL_WINDOW},
        {"_NET_WM_WINDOW_TYPE_NORMAL", false, wxCAPTION | wxSYSTEM_MENU},
        {"_NET_WM_WINDOW_TYPE_DIALOG", false, 0},
    };
    StandInHost host;
    ASSERT_NE(host.display, nullptr);
    for (Row const& row : rows) {
        // A fresh top-level window for each row, so that one row's window type cannot carry over
        // to the next.
        Window top = makeHostTopLevel(host, "top");
        host.setWindowType(top, row.type);
        auto* wrapper = new hx::WxWindow(asNative(top));
        ASSERT_TRUE(wrapper->IsAdopted()) << row.type;
        EXPECT_EQ(wrapper->IsFloatingWindow(), row.floating) << row.type;
        // No size hints: resizable, the first attribute row that matches.
        EXPECT_EQ(wrapper->GetWindowStyleFlag(), wxRESIZE_BORDER | row.classFlags) << row.type;
        EXPECT_TRUE(hostWindowOutlives(wrapper, host, top)) << row.type;
    }
}

TEST(WxWindow, RefusesWindowsThatDoNotExist)
{
    StandInHost host;
    ASSERT_NE(host.display, nullptr);
    Window gone = makeHostTopLevel(host, "gone");
    host.destroy(gone);
    // A null handle and the id of a destroyed window both give an unadopted wrapper that can still
    // be deleted. The pump clears whatever the deletion queued before the next round.
    for (void* native : {static_cast<void*>(nullptr), asNative(gone)}) {
        auto* wrapper = new hx::WxWindow(native);
        EXPECT_FALSE(wrapper->IsAdopted());
        delete wrapper;
        hxtest::pump();
    }
}

} // namespace
