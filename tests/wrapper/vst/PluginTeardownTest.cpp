// The ways a host takes an effect, its editor and its own window apart, in
// every order hosts use, driven through Swivelo.so's effect record: the
// process must survive each, and what is left must keep working.

#include "support/TestHost.h"
#include "support/VstModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status) clash with the test framework's names.
#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using hxtest::TestHost;
using hxtest::VstModule;

constexpr int kEditorWidth = 499;
constexpr int kEditorHeight = 669;
constexpr unsigned long kMagenta = 0xFF00FF;
constexpr int kLfoTypeId = 4;
// The speed knob's centre in the editor (its 33 px frame at 365, 328).
constexpr int kKnobX = 381;
constexpr int kKnobY = 344;

// The host's side of the X server: its own connection, its own windows.
class HostWindows
{
public:
    HostWindows()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~HostWindows()
    {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
    HostWindows(HostWindows const&) = delete;
    HostWindows& operator=(HostWindows const&) = delete;

    // A top-level in a colour the editor never paints, at x on the root (no
    // window manager: window and root coordinates agree).
    Window make(int x)
    {
        Window const w =
            XCreateSimpleWindow(display, DefaultRootWindow(display), x, 0, kEditorWidth, kEditorHeight, 0, 0, kMagenta);
        XMapWindow(display, w);
        XSync(display, False);
        return w;
    }
    void destroy(Window w)
    {
        XDestroyWindow(display, w);
        XSync(display, False);
    }
    // The windows directly inside w.
    std::vector<Window> children(Window w)
    {
        XSync(display, False);
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> out;
        if (XQueryTree(display, w, &root, &parent, &list, &count) != 0 && list != nullptr) {
            out.assign(list, list + count);
            XFree(list);
        }
        return out;
    }
    bool isChildOf(Window parent, Window w)
    {
        std::vector<Window> const list = children(parent);
        return std::find(list.begin(), list.end(), w) != list.end();
    }
    unsigned childCount(Window w) { return static_cast<unsigned>(children(w).size()); }
    // Of a grid of 100 points over the window, how many the editor painted.
    int paintedPoints(Window w)
    {
        XSync(display, False);
        XImage* const image = XGetImage(display, w, 0, 0, kEditorWidth, kEditorHeight, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return 0;
        }
        int painted = 0;
        for (int y = 5; y < kEditorHeight; y += 67) {
            for (int x = 5; x < kEditorWidth; x += 50) {
                painted += (XGetPixel(image, x, y) & 0xFFFFFF) != kMagenta ? 1 : 0;
            }
        }
        XDestroyImage(image);
        return painted;
    }
    void click(int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        deliverInput();
    }
    // A press, a few motions up and a release, all queued at once.
    void drag(int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        for (int i = 1; i <= 5; ++i) {
            XTestFakeMotionEvent(display, -1, x, y - 4 * i, 0);
        }
        XTestFakeButtonEvent(display, 1, False, 0);
        deliverInput();
    }

    Display* display;

private:
    // The server queues synthetic input and hands it out on its next turn:
    // the second round trip makes sure the first one's input went out.
    void deliverInput()
    {
        XSync(display, False);
        XSync(display, False);
    }
};

// Runs the host's editor idle until the window shows the editor.
bool idleUntilPainted(TestHost& host, HostWindows& windows, Window w)
{
    for (int i = 0; i < 300; ++i) {
        host.dispatch(hx::effEditIdle);
        if (windows.paintedPoints(w) >= 95) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void idle(TestHost& host, int times)
{
    for (int i = 0; i < times; ++i) {
        host.dispatch(hx::effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int editCalls(TestHost const& host)
{
    return host.countOf(hx::audioMasterBeginEdit) + host.countOf(hx::audioMasterEndEdit) +
           host.countOf(hx::audioMasterAutomate);
}

class PluginTeardownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module.reset(new VstModule(SWIVELO_PRODUCT_MODULE));
        ASSERT_TRUE(module->isLoaded()) << module->error();
        ASSERT_NE(windows.display, nullptr);
    }

    std::unique_ptr<TestHost> makeOpenHost(Window w)
    {
        std::unique_ptr<TestHost> host(new TestHost(*module));
        EXPECT_NE(host->effect(), nullptr);
        host->start();
        EXPECT_EQ(host->dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(w)), 1);
        EXPECT_TRUE(idleUntilPainted(*host, windows, w));
        return host;
    }

    // A second instance with its editor open in its own window, whose idle
    // runs the toolkit for the whole process, as a host's other editors do.
    void expectAnotherEditorWorks(int x)
    {
        Window const w = windows.make(x);
        auto other = makeOpenHost(w);
        EXPECT_EQ(windows.childCount(w), 1u);
        std::vector<float> left(2048, 0.25f), right = left;
        other->processInBlocks(left, right, {512});
        other->dispatch(hx::effEditClose);
        other->close();
        windows.destroy(w);
    }

    std::unique_ptr<VstModule> module;
    HostWindows windows;
};

// An effect closed on the host's processing thread leaves its editor to the
// toolkit's thread, which takes it down at its next turn. Input already
// queued for it (a knob press opens an edit) runs before that: it must reach
// nothing of the closed effect, neither the effect nor the host through it.
TEST_F(PluginTeardownTest, AnEditAfterAnOffThreadCloseReachesNoHost)
{
    Window const first = windows.make(0);
    auto closed = makeOpenHost(first);
    closed->setParameter(kLfoTypeId, 1.0f); // "Fixed": the speed knob shows
    windows.click(250, 600);                // past the about screen
    idle(*closed, 30);
    windows.click(kKnobX, kKnobY);
    idle(*closed, 30);
    ASSERT_GT(closed->countOf(hx::audioMasterBeginEdit), 0) << "the knob is live before the close";
    int const editsBefore = editCalls(*closed);

    // Queued at the toolkit's connection before the close, handled after it;
    // away from the first click, which would make it a double click.
    windows.click(kKnobX - 8, kKnobY + 8);
    std::thread([&closed]() { closed->close(); }).join();
    expectAnotherEditorWorks(600);

    EXPECT_EQ(editCalls(*closed), editsBefore) << "no edit reached the closed effect's host";
    windows.destroy(first);
}

// effClose on the processing thread with the editor open, then the host
// destroys the window it gave to effEditOpen: legal, and the host lives on.
TEST_F(PluginTeardownTest, OffThreadCloseThenTheHostDestroysItsWindow)
{
    Window const first = windows.make(0);
    auto closed = makeOpenHost(first);
    std::thread([&closed]() { closed->close(); }).join();
    EXPECT_EQ(windows.childCount(first), 0u) << "the editor left the host's window before effClose returned";
    windows.destroy(first);
    expectAnotherEditorWorks(600);
}

// A host that destroys its window while the editor is still open, then goes
// on in any of the orders hosts use: the editor ends up closed and reusable.
TEST_F(PluginTeardownTest, TheHostDestroysItsWindowWhileTheEditorIsOpen)
{
    enum Next
    {
        kIdleFirst,
        kEditCloseFirst,
        kEffCloseFirst
    };
    struct Row
    {
        Next next;
        char const* label;
    };
    Row const rows[] = {{kIdleFirst, "idle, close, open anew"},
                        {kEditCloseFirst, "close at once, open anew"},
                        {kEffCloseFirst, "effClose at once"}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        Window const gone = windows.make(0);
        auto host = makeOpenHost(gone);
        windows.destroy(gone);
        if (row.next == kEffCloseFirst) {
            host->close();
            expectAnotherEditorWorks(600);
            continue;
        }
        if (row.next == kIdleFirst) {
            idle(*host, 20);
        }
        host->dispatch(hx::effEditClose);
        idle(*host, 5);
        host->dispatch(hx::effEditClose);

        Window const fresh = windows.make(0);
        EXPECT_EQ(host->dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(fresh)), 1);
        EXPECT_TRUE(idleUntilPainted(*host, windows, fresh)) << "the editor paints in a new window";
        EXPECT_EQ(windows.childCount(fresh), 1u);
        host->dispatch(hx::effEditClose);
        host->close();
        windows.destroy(fresh);
    }
}

// Some hosts remove an effect from a worker thread: effMainsChanged,
// effEditClose and effClose all arrive there, and the host destroys its
// window as soon as effEditClose returns. No window call may run on that
// thread, and the editor must already be out of the host's window.
TEST_F(PluginTeardownTest, EditorCallsFromAWorkerThread)
{
    ::testing::internal::CaptureStderr();
    Window const keeper = windows.make(600);
    TestHost other(*module);
    other.start();
    ASSERT_EQ(other.dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(keeper)), 1);
    Window const root = DefaultRootWindow(windows.display);
    for (int round = 0; round < 20; ++round) {
        Window const w = windows.make(0);
        auto host = makeOpenHost(w);
        std::vector<Window> const ours = windows.children(w);
        ASSERT_EQ(ours.size(), 1u);
        bool leftBeforeReturn = false;
        std::atomic<bool> done(false);
        std::thread worker([&]() {
            host->dispatch(hx::effMainsChanged, 0, 0);
            host->dispatch(hx::effEditClose);
            leftBeforeReturn = windows.childCount(w) == 0;
            windows.destroy(w);
            host->close();
            done.store(true);
        });
        // The host's user-interface thread goes on meanwhile, as it does: any
        // toolkit call made on the worker would race with it (the
        // ThreadSanitizer build reports that).
        while (!done.load()) {
            other.dispatch(hx::effEditIdle);
        }
        worker.join();
        EXPECT_TRUE(leftBeforeReturn) << "round " << round;
        for (int i = 0; i < 100 && windows.isChildOf(root, ours[0]); ++i) {
            idle(other, 1);
        }
        EXPECT_FALSE(windows.isChildOf(root, ours[0])) << "the toolkit's thread took the window down";
    }
    // A worker-thread close of an editor that the host then reopens on its
    // user-interface thread, before the toolkit ran.
    Window const first = windows.make(0);
    auto host = makeOpenHost(first);
    std::thread([&]() { host->dispatch(hx::effEditClose); }).join();
    windows.destroy(first);
    Window const second = windows.make(0);
    EXPECT_EQ(host->dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(second)), 1);
    EXPECT_TRUE(idleUntilPainted(*host, windows, second));
    host->dispatch(hx::effEditClose);
    host->close();
    windows.destroy(second);

    other.dispatch(hx::effEditClose);
    other.close();
    windows.destroy(keeper);
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("CRITICAL"), std::string::npos) << said;
    EXPECT_EQ(said.find("main thread"), std::string::npos) << said;
}

// The toolkit's assertions inside a host: a line on standard error once per
// place, and the call returns; no dialog, no nested loop.
TEST_F(PluginTeardownTest, AToolkitAssertionLogsOnceAndReturns)
{
    EXPECT_EXIT(
        {
            char path[] = "/tmp/swivelo-assert-XXXXXX";
            int const fd = mkstemp(path);
            if (fd < 0 || std::freopen(path, "w", stderr) == nullptr) {
                std::exit(4);
            }
            TestHost host(*module);
            if (host.effect() == nullptr) {
                std::exit(2);
            }
            // The toolkit's own reporting function, which every failed check in
            // it calls, reached as the host process reaches it.
            void* const base = dlopen("libwx_baseu-3.2.so.0", RTLD_LAZY | RTLD_NOLOAD);
            typedef void (*OnAssert)(char const*, int, char const*, char const*, char const*);
            OnAssert const onAssert =
                base != nullptr ? reinterpret_cast<OnAssert>(dlsym(base, "_Z10wxOnAssertPKciS0_S0_S0_")) : nullptr;
            if (onAssert == nullptr) {
                std::exit(3);
            }
            for (int i = 0; i < 3; ++i) {
                onAssert("somewhere.cpp", 42, "f", "cond", "first place");
            }
            onAssert("elsewhere.cpp", 7, "g", "cond", "second place");
            host.close();
            std::fflush(stderr);
            std::ifstream in(path);
            std::string line;
            int first = 0;
            int second = 0;
            while (std::getline(in, line)) {
                first +=
                    line.find("somewhere.cpp") != std::string::npos && line.find("first place") != std::string::npos;
                second +=
                    line.find("elsewhere.cpp") != std::string::npos && line.find("second place") != std::string::npos;
            }
            std::remove(path);
            std::exit(first == 1 && second == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
