// The real swivelo-editor executable, started as the effect starts it, on a
// stand-in host window made with a connection of the test's own: the editor
// shows in the window at its size, leaves it on Close before it answers
// Closed, comes back after any number of closes as it was left (also after
// a restart of the process), ends with status 0 when the effect's end of
// the socket closes, and refuses to start on what is not the effect's.

// Before the X11 headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "EditorProcess.h"

#include "product/swivelo/product/EditorStateWord.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>

namespace {

using hxtest::EditorProcess;
using hxtest::SharedStateFile;

constexpr int kEditorWidth = 499;
constexpr int kEditorHeight = 669;
// Where the stand-in host puts its window on the screen.
constexpr int kHostX = 20;
constexpr int kHostY = 30;
// A painted editor or about screen shows at least this many colours; an
// unpainted window a handful.
constexpr int kPaintedColours = 64;

bool waitUntil(std::function<bool()> const& done, int timeoutMs = 20000)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The window contents as the server shows them (children included).
struct Picture
{
    std::vector<unsigned long> pixels;
    int distinctColours = 0;

    // The share of pixels that differ from the other picture's.
    double differenceTo(Picture const& other) const
    {
        if (pixels.size() != other.pixels.size() || pixels.empty()) {
            return 1.0;
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            differing += pixels[i] != other.pixels[i] ? 1 : 0;
        }
        return static_cast<double>(differing) / static_cast<double>(pixels.size());
    }
};

class StandInHostWindow
{
public:
    StandInHostWindow()
        : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr) {
            return;
        }
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), kHostX, kHostY, kEditorWidth, kEditorHeight,
                                     0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~StandInHostWindow()
    {
        if (display != nullptr) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    StandInHostWindow(StandInHostWindow const&) = delete;
    StandInHostWindow& operator=(StandInHostWindow const&) = delete;

    std::vector<Window> children()
    {
        XSync(display, False);
        Window root = 0;
        Window parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(display, window, &root, &parent, &list, &count) != 0 && list != nullptr) {
            result.assign(list, list + count);
        }
        if (list != nullptr) {
            XFree(list);
        }
        return result;
    }

    // True when exactly one child is mapped at (0, 0) in the editor's size.
    bool showsOneEditorSizedChild()
    {
        std::vector<Window> const list = children();
        if (list.size() != 1) {
            return false;
        }
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, list[0], &attributes) == 0) {
            return false;
        }
        return attributes.map_state == IsViewable && attributes.x == 0 && attributes.y == 0 &&
               attributes.width == kEditorWidth && attributes.height == kEditorHeight;
    }

    Picture picture()
    {
        Picture result;
        XSync(display, False);
        XImage* image = XGetImage(display, window, 0, 0, kEditorWidth, kEditorHeight, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return result;
        }
        result.pixels.reserve(static_cast<std::size_t>(kEditorWidth) * kEditorHeight);
        for (int y = 0; y < kEditorHeight; ++y) {
            for (int x = 0; x < kEditorWidth; ++x) {
                result.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFFul);
            }
        }
        XDestroyImage(image);
        result.distinctColours =
            static_cast<int>(std::set<unsigned long>(result.pixels.begin(), result.pixels.end()).size());
        return result;
    }

    // The picture once painted (many colours) and still (the same twice in
    // a row); an empty one when it does not settle within the bound.
    Picture settledPicture()
    {
        Picture last;
        Picture settled;
        waitUntil([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Picture now = picture();
            bool const still = now.distinctColours >= kPaintedColours && now.differenceTo(last) == 0.0;
            last = std::move(now);
            return still;
        });
        if (last.distinctColours >= kPaintedColours) {
            settled = last;
        }
        return settled;
    }

    // A left click at (x, y) of the window, through the real pointer.
    void click(int x, int y)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), kHostX + x, kHostY + y, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(display, 1, True, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
    }

    Display* display;
    Window window = 0;
};

// Whether the window shows the picture (up to a few pixels: the pointer's
// spot in the waveform view).
bool shows(StandInHostWindow& host, Picture const& expected)
{
    return host.picture().differenceTo(expected) < 0.01;
}

EditorProcess::Start normalStart(SharedStateFile const& file)
{
    EditorProcess::Start start;
    start.arguments = {"--parent-pid", std::to_string(getpid())};
    start.stateFd = file.fd;
    return start;
}

std::uint32_t word(SharedStateFile const& file, int index)
{
    return file.state->editorState[index].load();
}

struct EditorAppWindowTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE(host.display, nullptr) << "no display";
        ASSERT_NE(file.state, nullptr);
    }

    SharedStateFile file;
    StandInHostWindow host;
};

TEST_F(EditorAppWindowTest, ShowsInTheHostWindowLeavesItOnCloseAndEndsWithTheSocket)
{
    // A descriptor a careless host leaves open must not reach the editor.
    int leaked[2];
    ASSERT_EQ(pipe2(leaked, O_CLOEXEC), 0);
    EditorProcess::Start start = normalStart(file);
    start.leakedFd = leaked[0];
    EditorProcess editor(start);
    ASSERT_GT(editor.pid, 0);

    ASSERT_TRUE(editor.open(host.window));
    EXPECT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); })) << editor.errorOutput();
    EXPECT_GE(host.settledPicture().distinctColours, kPaintedColours) << editor.errorOutput();

    struct stat leakedStatus
    {
    };
    ASSERT_EQ(fstat(leaked[0], &leakedStatus), 0);
    std::string const leakedName = "pipe:[" + std::to_string(leakedStatus.st_ino) + "]";
    std::string const fdDirectory = "/proc/" + std::to_string(editor.pid) + "/fd";
    DIR* directory = opendir(fdDirectory.c_str());
    ASSERT_NE(directory, nullptr);
    while (dirent* entry = readdir(directory)) {
        char target[256] = {};
        std::string const path = fdDirectory + "/" + entry->d_name;
        ssize_t const length = readlink(path.c_str(), target, sizeof target - 1);
        if (length > 0) {
            EXPECT_NE(std::string(target, static_cast<std::size_t>(length)), leakedName) << entry->d_name;
        }
    }
    closedir(directory);
    close(leaked[0]);
    close(leaked[1]);

    ASSERT_TRUE(editor.closeEditor());
    ASSERT_TRUE(editor.waitForClosed()) << editor.errorOutput();
    // Out of the host's window by the time Closed arrives.
    EXPECT_TRUE(host.children().empty());

    editor.closeEffectEnd();
    EXPECT_EQ(editor.waitForExit(), 0) << editor.errorOutput();
    EXPECT_EQ(editor.errorOutput(), "");
}

TEST_F(EditorAppWindowTest, OpensAgainAfterEveryCloseAsLeftAlsoAfterARestart)
{
    Picture about;
    Picture edited;
    {
        EditorProcess editor(normalStart(file));
        ASSERT_TRUE(editor.open(host.window));
        // A new instance opens on the about screen.
        about = host.settledPicture();
        ASSERT_FALSE(about.pixels.empty()) << editor.errorOutput();
        EXPECT_EQ(word(file, hx::kEditorStateAboutScreenDismissed), 0u);

        // A click on the about screen reveals the editor, and the process
        // notes it in the shared state.
        host.click(kEditorWidth / 2, kEditorHeight / 3);
        EXPECT_TRUE(waitUntil([&] { return word(file, hx::kEditorStateAboutScreenDismissed) == 1u; }));
        ASSERT_TRUE(waitUntil([&] { return host.picture().differenceTo(about) > 0.3; }));
        // The zoom button (the first command button, at 360, 28) steps the
        // zoom from its first margin to the next.
        std::uint32_t const zoomBefore = word(file, hx::kEditorStateZoomMargin);
        EXPECT_NE(zoomBefore, 0u);
        host.click(360 + 9, 28 + 9);
        EXPECT_TRUE(waitUntil([&] { return word(file, hx::kEditorStateZoomMargin) != zoomBefore; }));
        std::uint32_t const zoomAfter = word(file, hx::kEditorStateZoomMargin);
        // Away from the waveform view, whose points light up under the pointer.
        host.click(kEditorWidth - 5, kEditorHeight - 5);
        edited = host.settledPicture();
        ASSERT_FALSE(edited.pixels.empty());
        EXPECT_GT(edited.differenceTo(about), 0.3);

        for (int cycle = 0; cycle < 20; ++cycle) {
            ASSERT_TRUE(editor.closeEditor()) << cycle;
            ASSERT_TRUE(editor.waitForClosed()) << cycle << editor.errorOutput();
            ASSERT_TRUE(host.children().empty()) << cycle;
            ASSERT_TRUE(editor.open(host.window)) << cycle;
            ASSERT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); })) << cycle;
            // The editor as left, not the about screen again.
            ASSERT_TRUE(waitUntil([&] { return shows(host, edited); })) << cycle << editor.errorOutput();
        }
        EXPECT_EQ(word(file, hx::kEditorStateZoomMargin), zoomAfter);
        EXPECT_EQ(editor.errorOutput(), "");
        // A crash: the process ends without a word.
        editor.killHard();
    }
    // The host's window has lost the dead editor's window with its process.
    EXPECT_TRUE(waitUntil([&] { return host.children().empty(); }));

    std::uint32_t const zoomLeft = word(file, hx::kEditorStateZoomMargin);
    EditorProcess restarted(normalStart(file));
    ASSERT_TRUE(restarted.open(host.window));
    EXPECT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); }));
    EXPECT_TRUE(waitUntil([&] { return shows(host, edited); })) << restarted.errorOutput();
    // The restarted editor took the zoom from the shared state (had it not,
    // its first tick would have stored the default zoom).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(word(file, hx::kEditorStateZoomMargin), zoomLeft);
    restarted.closeEffectEnd();
    EXPECT_EQ(restarted.waitForExit(), 0) << restarted.errorOutput();
    EXPECT_EQ(restarted.errorOutput(), "");
}

int countLines(std::string const& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(EditorAppWindowTest, RefusesToStartOnWhatIsNotTheEffects)
{
    SharedStateFile badHeader;
    badHeader.state->magic = 0;
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);

    struct Case
    {
        char const* what;
        EditorProcess::Start start;
    };
    EditorProcess::Start noArguments = normalStart(file);
    noArguments.arguments.clear();
    EditorProcess::Start noState = normalStart(file);
    noState.stateFd = -1;
    EditorProcess::Start wrongState = normalStart(badHeader);
    EditorProcess::Start pipeChannel = normalStart(file);
    pipeChannel.withSocket = false;
    pipeChannel.channelFd = pipeEnds[0];
    EditorProcess::Start noChannel = normalStart(file);
    noChannel.withSocket = false;
    Case const cases[] = {
        {"no arguments", noArguments},
        {"no shared state", noState},
        {"a shared state of another layout", wrongState},
        {"a pipe for the socket", pipeChannel},
        {"no socket", noChannel},
    };
    for (Case const& c : cases) {
        EditorProcess editor(c.start);
        ASSERT_GT(editor.pid, 0) << c.what;
        EXPECT_EQ(editor.waitForExit(), 2) << c.what;
        std::string const said = editor.errorOutput();
        EXPECT_EQ(countLines(said), 1) << c.what << ": " << said;
        EXPECT_EQ(said.rfind("swivelo-editor: ", 0), 0u) << c.what << ": " << said;
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    // Started for a parent that is not its parent (it ended, and the process
    // was handed to another): nothing to show for, it ends at once.
    EditorProcess::Start orphan = normalStart(file);
    orphan.arguments = {"--parent-pid", "1", "--die-with-parent"};
    EditorProcess editor(orphan);
    EXPECT_EQ(editor.waitForExit(), 0);
}

} // namespace
