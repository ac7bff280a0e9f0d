#include "gui/base/WxWindow.h"

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kEditorWidth = 499;
constexpr int kEditorHeight = 669;

// A stand-in host: its own X connection, as a host process has, and a window
// on the root made the way a host makes its editor window.
class StandInHost
{
public:
    StandInHost()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~StandInHost()
    {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
    StandInHost(StandInHost const&) = delete;
    StandInHost& operator=(StandInHost const&) = delete;

    Window makeWindow(Window parent, char const* title, bool map = true)
    {
        Window w = XCreateSimpleWindow(display, parent, 10, 10, kEditorWidth, kEditorHeight, 0, 0, 0);
        XStoreName(display, w, title);
        if (map) {
            XMapWindow(display, w);
        }
        XSync(display, False);
        return w;
    }
    Window makeTopLevel(char const* title, bool map = true)
    {
        return makeWindow(DefaultRootWindow(display), title, map);
    }
    void setWindowType(Window w, char const* type)
    {
        Atom value = XInternAtom(display, type, False);
        XChangeProperty(display, w, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XSync(display, False);
    }
    // Whether the window still exists, as the host sees it.
    bool exists(Window w)
    {
        XWindowAttributes attributes;
        return queryWithoutErrors([&] { return XGetWindowAttributes(display, w, &attributes) != 0; });
    }
    bool viewable(Window w)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }
    Window parentOf(Window w)
    {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, w, &root, &parent, &children, &count);
        if (children != nullptr) {
            XFree(children);
        }
        return parent;
    }

    Display* display;

private:
    template <typename Query>
    bool queryWithoutErrors(Query query)
    {
        XSync(display, False);
        s_failed = false;
        XErrorHandler previous = XSetErrorHandler(recordError);
        bool ok = query();
        XSync(display, False);
        XSetErrorHandler(previous);
        return ok && !s_failed;
    }
    static int recordError(Display*, XErrorEvent*)
    {
        s_failed = true;
        return 0;
    }
    static bool s_failed;
};

bool StandInHost::s_failed = false;

void* asNative(Window w)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w));
}

Window xidOf(wxWindow* window)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle());
    return gdkWindow != nullptr ? GDK_WINDOW_XID(gdkWindow) : None;
}

// The wrapper's parent as the host sees it once the toolkit's requests have
// reached the server.
Window parentSeenByHost(StandInHost& host, Window own)
{
    hxtest::pump();
    XSync(host.display, False);
    return host.parentOf(own);
}

// Deletes the wrapper; whether the host's window still exists afterwards.
bool hostWindowOutlives(hx::WxWindow* wrapper, StandInHost& host, Window hostWindow)
{
    delete wrapper;
    hxtest::pump();
    return host.exists(hostWindow);
}

TEST(WxWindow, AdoptsTheHostWindowAndDetachesWithoutDestroyingIt)
{
    StandInHost host;
    ASSERT_NE(host.display, nullptr);
    Window child = host.makeWindow(host.makeTopLevel("host frame"), "editor slot");

    auto* wrapper = new hx::WxWindow(asNative(child));
    ASSERT_TRUE(wrapper->IsAdopted());
    wrapper->SetSize(kEditorWidth, kEditorHeight);
    auto* panel = new wxPanel(wrapper, wxID_ANY, wxPoint(0, 0), wxSize(kEditorWidth, kEditorHeight));
    Window own = xidOf(wrapper);
    ASSERT_NE(own, static_cast<Window>(None));

    XWindowAttributes attributes{};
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
    EXPECT_TRUE(wrapper->IsTopLevel());
    // A freshly reserved id, from the toolkit's automatic (negative) range.
    EXPECT_GE(wrapper->GetId(), wxID_AUTO_LOWEST);
    EXPECT_LE(wrapper->GetId(), wxID_AUTO_HIGHEST);

    wrapper->SetWindowHandle(nullptr);
    EXPECT_FALSE(wrapper->IsAdopted());
    EXPECT_NE(parentSeenByHost(host, own), child);
    EXPECT_TRUE(hostWindowOutlives(wrapper, host, child));
    EXPECT_TRUE(host.viewable(child));

    // The host then destroys its window, as hosts do after closing an editor.
    XDestroyWindow(host.display, child);
    XSync(host.display, False);
    hxtest::pump();
    EXPECT_FALSE(host.exists(child));
}

TEST(WxWindow, SecondHandleIsIgnoredAndDeletionDetaches)
{
    StandInHost host;
    ASSERT_NE(host.display, nullptr);
    Window first = host.makeWindow(host.makeTopLevel("a"), "first");
    Window second = host.makeWindow(host.makeTopLevel("b"), "second");
    auto* wrapper = new hx::WxWindow(asNative(first));
    ASSERT_TRUE(wrapper->IsAdopted());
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
    Window child = host.makeWindow(host.makeTopLevel("host"), "hidden", false);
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
        Window top = host.makeTopLevel("top");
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
    Window gone = host.makeTopLevel("gone");
    XDestroyWindow(host.display, gone);
    XSync(host.display, False);
    for (void* native : {static_cast<void*>(nullptr), asNative(gone)}) {
        auto* wrapper = new hx::WxWindow(native);
        EXPECT_FALSE(wrapper->IsAdopted());
        delete wrapper;
        hxtest::pump();
    }
}

} // namespace
