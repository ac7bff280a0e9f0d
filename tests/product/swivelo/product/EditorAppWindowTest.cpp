// The real swivelo-editor executable, started as the effect starts it, on
// stand-in host windows made with a connection of the test's own: each
// instance that attaches gets Ready once on its own socket, shows in its
// window at its size, leaves it on Close (its drags ended) before it answers
// Closed, never shows an Open that a Close read with it takes back, and
// comes back after any number of closes as it was left (also after a
// restart of the process), and refuses an Open into a window that does not
// exist, attached still. Instances live side by side in one process, each
// with its own edits; one's end leaves the others be, also under its open
// menu, and one's Close is answered while many others attach. The process ends
// with status 0 when the effect's end of the control socket closes or the
// host's process ends, ends at once after the host destroyed a window under
// an editor, refuses to start on what is not the effect's, and refuses an
// instance that is not one without ending.

// Before the X11 headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "RealEditorProcess.h"

#include "product/swivelo/product/EditorStateWord.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>

namespace {

using hx::EditorMessage;
using hxtest::HelperHost;
using hxtest::RealEditorProcess;
using hxtest::SessionEnd;
using hxtest::SharedStateFile;

constexpr int kEditorWidth = 499;
constexpr int kEditorHeight = 669;
// Where the stand-in host puts its window on the screen; a second one beside
// it, so that neither hides the other.
constexpr int kHostX = 20;
constexpr int kHostY = 30;
constexpr int kBesideX = kHostX + kEditorWidth + 20;
// A painted editor or about screen shows at least this many colours; an
// unpainted window a handful.
constexpr int kPaintedColours = 64;
// The knob (Speed, parameter 5): its middle in the editor. It shows while
// the LFO type (parameter 4) is "Fixed" (1).
constexpr int kSpeedId = 5;
constexpr int kLfoTypeId = 4;
constexpr int kKnobX = 365 + 16;
constexpr int kKnobY = 328 + 16;
// The middle of the "Visible Wave" menu's label.
constexpr int kMenuX = 340 + 43;
constexpr int kMenuY = 220 + 7;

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

// A connection of the test's own. A busy Xvfb refuses some connections
// while it catches up with the ones before (EAGAIN, ECONNRESET): they are
// tried again.
Display* openDisplay()
{
    Display* display = nullptr;
    waitUntil([&] { return (display = XOpenDisplay(nullptr)) != nullptr; }, 5000);
    return display;
}

class StandInHostWindow
{
public:
    explicit StandInHostWindow(int x = kHostX, int y = kHostY)
        : display(openDisplay())
        , m_x(x)
        , m_y(y)
    {
        if (display == nullptr) {
            return;
        }
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, kEditorWidth, kEditorHeight, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~StandInHostWindow()
    {
        if (display != nullptr) {
            destroyWindow();
            XCloseDisplay(display);
        }
    }
    StandInHostWindow(StandInHostWindow const&) = delete;
    StandInHostWindow& operator=(StandInHostWindow const&) = delete;

    // As a host that destroys its window with the editor still inside.
    void destroyWindow()
    {
        if (window != 0) {
            XDestroyWindow(display, window);
            XSync(display, False);
            window = 0;
        }
    }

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
        pointTo(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        leftButton(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        leftButton(false);
    }
    // The real pointer to (x, y) of the window.
    void pointTo(int x, int y)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), m_x + x, m_y + y, 0);
        XSync(display, False);
    }
    // Waits (2 s at most) for the pointer to be at x, y: the editor's warp
    // back to a drag's start reaches the server after the value it sent,
    // and a move to where the pointer already is makes no event.
    bool waitForPointerAt(int x, int y)
    {
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (;;) {
            Window root = 0;
            Window child = 0;
            int rootX = 0;
            int rootY = 0;
            int windowX = 0;
            int windowY = 0;
            unsigned int mask = 0;
            XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                          &mask);
            if (rootX == m_x + x && rootY == m_y + y) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void leftButton(bool down)
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, 0);
        XSync(display, False);
    }

    // From now on, notes every window that the server puts into this one.
    void watchArrivals()
    {
        XSelectInput(display, window, SubstructureNotifyMask);
        XSync(display, False);
    }
    // How many windows were made in, moved into or mapped in this one since
    // watchArrivals().
    int arrivals()
    {
        XSync(display, False);
        int count = 0;
        XEvent event;
        while (XCheckWindowEvent(display, window, SubstructureNotifyMask, &event)) {
            bool const into = event.type == ReparentNotify && event.xreparent.parent == window;
            count += into || event.type == CreateNotify || event.type == MapNotify ? 1 : 0;
        }
        return count;
    }

    Display* display;
    Window window = 0;

private:
    int m_x;
    int m_y;
};

// Whether the window shows the picture (up to a few pixels: the pointer's
// spot in the waveform view).
bool shows(StandInHostWindow& host, Picture const& expected)
{
    return host.picture().differenceTo(expected) < 0.01;
}

// The process for the test's own process as the host, with no instance.
RealEditorProcess::Start bareStart()
{
    RealEditorProcess::Start start;
    start.arguments = {"--parent-pid", std::to_string(getpid())};
    return start;
}

// ... and one instance attached at once.
RealEditorProcess::Start normalStart(SharedStateFile const& file)
{
    RealEditorProcess::Start start = bareStart();
    start.stateFd = file.fd;
    return start;
}

std::uint32_t word(SharedStateFile const& file, int index)
{
    return file.state->editorState[index].load();
}

int count(std::vector<EditorMessage> const& messages, EditorMessage::Type type)
{
    return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                          [type](EditorMessage const& message) { return message.type == type; }));
}

// A knob drag through the real pointer: the press at the knob and `steps`
// moves of 10 pixels up, each waited for as the value it sends.
void beginKnobDrag(StandInHostWindow& host, SessionEnd& editor, int steps)
{
    host.pointTo(kKnobX, kKnobY);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host.leftButton(true);
    ASSERT_TRUE(editor.waitFor(EditorMessage::kBeginEdit));
    for (int step = 0; step < steps; ++step) {
        // The editor warps the pointer back to where the drag began after
        // each move it reads.
        host.pointTo(kKnobX, kKnobY - 10);
        ASSERT_TRUE(editor.waitFor(EditorMessage::kSetValue)) << step;
        ASSERT_TRUE(host.waitForPointerAt(kKnobX, kKnobY)) << step;
    }
}

// A whole knob drag of two steps, its end waited for.
void dragKnob(StandInHostWindow& host, SessionEnd& editor)
{
    ASSERT_NO_FATAL_FAILURE(beginKnobDrag(host, editor, 2));
    host.leftButton(false);
    ASSERT_TRUE(editor.waitFor(EditorMessage::kEndEdit));
}

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The windows mapped on the screen (the root window's viewable children): a
// pop-up menu adds one while it is up. The editor may destroy a window
// between the list and the look at it: that one is not counted, and its
// error does not end the test.
int viewableTopLevels(Display* display)
{
    XSync(display, False);
    XErrorHandler const previous = XSetErrorHandler(ignoreXError);
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    int viewable = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &list, &count) != 0 && list != nullptr) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, list[i], &attributes) != 0 && attributes.map_state == IsViewable) {
                ++viewable;
            }
        }
    }
    if (list != nullptr) {
        XFree(list);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return viewable;
}

// Opens the "Visible Wave" menu through the real pointer (it opens on the
// press) and waits until it is up; false when it does not come up.
bool openMenu(StandInHostWindow& host)
{
    int const before = viewableTopLevels(host.display);
    host.click(kMenuX, kMenuY);
    return waitUntil([&] { return viewableTopLevels(host.display) > before; });
}

// Whether the painted window takes up the shared value the test stores (a
// new Speed moves the knob): the editor still runs its ticks and paints.
bool followsItsEffect(StandInHostWindow& host, SharedStateFile& shared, float speed)
{
    Picture const before = host.settledPicture();
    shared.state->storeValue(kSpeedId, speed);
    return waitUntil([&] { return host.picture().differenceTo(before) > 0.0005; });
}

struct EditorAppWindowTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE(host.display, nullptr) << "no display";
        ASSERT_NE(file.state, nullptr);
    }

    // The editor opens on its controls, the knob among them.
    static void showTheKnob(SharedStateFile& shared)
    {
        shared.state->editorState[hx::kEditorStateAboutScreenDismissed].store(1);
        shared.state->storeValue(kLfoTypeId, 1.0f);
    }
    void showTheKnob() { showTheKnob(file); }

    SharedStateFile file;
    StandInHostWindow host;
};

TEST_F(EditorAppWindowTest, ShowsInTheHostWindowLeavesItOnCloseAndEndsWithTheControlSocket)
{
    // A descriptor a careless host leaves open must not reach the editor.
    int leaked[2];
    ASSERT_EQ(pipe2(leaked, O_CLOEXEC), 0);
    // Above the descriptors the effect hands over.
    int const leakedHigh = fcntl(leaked[0], F_DUPFD_CLOEXEC, 20);
    ASSERT_GE(leakedHigh, 20);
    close(leaked[0]);
    leaked[0] = leakedHigh;
    RealEditorProcess::Start start = normalStart(file);
    start.leakedFd = leaked[0];
    RealEditorProcess editor(start);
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
    // The descriptors of the effect's (the control socket, the host's
    // process descriptor and the instance's socket) are kept from the
    // children it may start (a browser): "flags:" has O_CLOEXEC.
    directory = opendir(fdDirectory.c_str());
    ASSERT_NE(directory, nullptr);
    int checked = 0;
    while (dirent* entry = readdir(directory)) {
        char target[256] = {};
        std::string const path = fdDirectory + "/" + entry->d_name;
        ssize_t const length = readlink(path.c_str(), target, sizeof target - 1);
        int const fd = std::atoi(entry->d_name);
        bool const instances = length > 0 && std::string(target) == editor.editorEndNames.at(0);
        if (fd != hx::EditorDescriptors::CONTROL && fd != hx::EditorDescriptors::HOST_PROCESS && !instances) {
            continue;
        }
        std::string const infoPath = "/proc/" + std::to_string(editor.pid) + "/fdinfo/" + entry->d_name;
        std::FILE* const info = std::fopen(infoPath.c_str(), "r");
        ASSERT_NE(info, nullptr) << entry->d_name;
        char line[128] = {};
        bool const read =
            std::fgets(line, sizeof line, info) != nullptr && std::fgets(line, sizeof line, info) != nullptr;
        std::fclose(info);
        ASSERT_TRUE(read) << entry->d_name;
        EXPECT_NE(std::strtol(line + std::strlen("flags:"), nullptr, 8) & O_CLOEXEC, 0)
            << entry->d_name << ": " << line;
        ++checked;
    }
    closedir(directory);
    EXPECT_EQ(checked, 3);

    // The instance's end ends its session, not the process: another instance
    // attaches and is served.
    editor.closeEffectEnd();
    SharedStateFile otherFile;
    std::unique_ptr<SessionEnd> other = editor.attach(otherFile.fd);
    EXPECT_TRUE(other->waitFor(EditorMessage::kReady)) << editor.errorOutput();
    ASSERT_TRUE(other->open(host.window));
    EXPECT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); })) << editor.errorOutput();
    ASSERT_TRUE(other->closeEditor());
    EXPECT_TRUE(other->waitForClosed()) << editor.errorOutput();

    // The end of the control socket ends the process, and every instance's
    // socket with it.
    editor.closeControl();
    EXPECT_EQ(editor.waitForExit(), 0) << editor.errorOutput();
    EXPECT_TRUE(other->waitForTheEnd());
    EXPECT_EQ(editor.errorOutput(), "");
}

TEST_F(EditorAppWindowTest, OpensAgainAfterEveryCloseAsLeftAlsoAfterARestart)
{
    Picture about;
    Picture edited;
    {
        RealEditorProcess editor(normalStart(file));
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
        // Ready came first, once, whatever followed.
        ASSERT_FALSE(editor.received.empty());
        EXPECT_EQ(editor.received.front().type, EditorMessage::kReady);
        EXPECT_EQ(editor.received.front().sequence, 1u);
        EXPECT_EQ(count(editor.received, EditorMessage::kReady), 1);
        EXPECT_EQ(count(editor.received, EditorMessage::kClosed), 20);
        EXPECT_EQ(editor.errorOutput(), "");
        // A crash: the process ends without a word.
        editor.killHard();
    }
    // The host's window has lost the dead editor's window with its process.
    EXPECT_TRUE(waitUntil([&] { return host.children().empty(); }));

    std::uint32_t const zoomLeft = word(file, hx::kEditorStateZoomMargin);
    RealEditorProcess restarted(normalStart(file));
    ASSERT_TRUE(restarted.open(host.window));
    EXPECT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); }));
    EXPECT_TRUE(waitUntil([&] { return shows(host, edited); })) << restarted.errorOutput();
    // The restarted editor took the zoom from the shared state (had it not,
    // its first tick would have stored the default zoom).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(word(file, hx::kEditorStateZoomMargin), zoomLeft);
    restarted.closeControl();
    EXPECT_EQ(restarted.waitForExit(), 0) << restarted.errorOutput();
    EXPECT_EQ(restarted.errorOutput(), "");
}

int countLines(std::string const& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(EditorAppWindowTest, RefusesToStartOnWhatIsNotTheEffects)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    int const initProcess = hxtest::openProcessDescriptor(1);
    ASSERT_GE(initProcess, 0);

    struct Case
    {
        char const* what;
        RealEditorProcess::Start start;
    };
    RealEditorProcess::Start noArguments = bareStart();
    noArguments.arguments.clear();
    RealEditorProcess::Start oldArgument = bareStart();
    oldArgument.arguments.push_back("--die-with-parent");
    RealEditorProcess::Start pipeControl = bareStart();
    pipeControl.withControl = false;
    pipeControl.controlFd = pipeEnds[0];
    RealEditorProcess::Start noControl = bareStart();
    noControl.withControl = false;
    RealEditorProcess::Start noHost = bareStart();
    noHost.hostFd = -1;
    RealEditorProcess::Start pipeHost = bareStart();
    pipeHost.hostFd = pipeEnds[1];
    RealEditorProcess::Start stateForHost = bareStart();
    stateForHost.hostFd = file.fd;
    RealEditorProcess::Start anotherHost = bareStart();
    anotherHost.hostFd = initProcess;
    Case const cases[] = {
        {"no arguments", noArguments},
        {"the parent-death option", oldArgument},
        {"a pipe for the control socket", pipeControl},
        {"no control socket", noControl},
        {"no host process descriptor", noHost},
        {"a pipe for the host process descriptor", pipeHost},
        {"a shared state for the host process descriptor (as once started)", stateForHost},
        {"the process descriptor of another process", anotherHost},
    };
    for (Case const& c : cases) {
        RealEditorProcess editor(c.start);
        ASSERT_GT(editor.pid, 0) << c.what;
        EXPECT_EQ(editor.waitForExit(), 2) << c.what;
        std::string const said = editor.errorOutput();
        EXPECT_EQ(countLines(said), 1) << c.what << ": " << said;
        EXPECT_EQ(said.rfind("swivelo-editor: ", 0), 0u) << c.what << ": " << said;
        EXPECT_TRUE(editor.received.empty()) << c.what;
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    close(initProcess);

    // Started for a host that has ended meanwhile: nothing to show for, it
    // ends at once and quietly.
    HelperHost ended;
    ASSERT_GT(ended.pid, 0);
    ended.end();
    RealEditorProcess::Start late = bareStart();
    late.arguments = {"--parent-pid", std::to_string(ended.pid)};
    late.hostFd = ended.processFd;
    RealEditorProcess editor(late);
    EXPECT_EQ(editor.waitForExit(), 0);
    EXPECT_EQ(editor.errorOutput(), "");
}

TEST_F(EditorAppWindowTest, RefusesAnInstanceThatIsNotOneAndServesTheNext)
{
    SharedStateFile badHeader;
    badHeader.state->magic = 0;
    RealEditorProcess editor(bareStart());
    ASSERT_GT(editor.pid, 0);

    // What goes where the instance's socket goes.
    enum First
    {
        kNothing,
        kPacketSocket,
        kStreamSocket,
        kPipe,
    };
    struct Case
    {
        char const* what;
        EditorMessage message;
        First first;
        // The descriptors after the first (-2: a pipe's).
        std::vector<int> more;
    };
    int const state = file.fd;
    int const pipeFd = -2;
    Case const cases[] = {
        {"no descriptors", EditorMessage::attach(editor.nextAttach()), kNothing, {}},
        {"the socket alone", EditorMessage::attach(editor.nextAttach()), kPacketSocket, {}},
        {"a descriptor too many", EditorMessage::attach(editor.nextAttach()), kPacketSocket, {state, state}},
        {"a stream socket", EditorMessage::attach(editor.nextAttach()), kStreamSocket, {state}},
        {"a pipe for the socket", EditorMessage::attach(editor.nextAttach()), kPipe, {state}},
        {"a pipe for the state", EditorMessage::attach(editor.nextAttach()), kPacketSocket, {pipeFd}},
        {"a state of another layout", EditorMessage::attach(editor.nextAttach()), kPacketSocket, {badHeader.fd}},
        {"an instance's record", EditorMessage::open(1, 0x400001), kPacketSocket, {state}},
    };
    for (Case const& c : cases) {
        // The test's end, and the editor's, of what goes first.
        int ends[2] = {-1, -1};
        if (c.first == kPacketSocket || c.first == kStreamSocket) {
            int const type = c.first == kPacketSocket ? SOCK_SEQPACKET : SOCK_STREAM;
            ASSERT_EQ(socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends), 0) << c.what;
        } else if (c.first == kPipe) {
            int pipeEnds[2];
            ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0) << c.what;
            ends[0] = pipeEnds[1];
            ends[1] = pipeEnds[0];
        }
        int statePipe[2];
        ASSERT_EQ(pipe2(statePipe, O_CLOEXEC), 0) << c.what;
        std::vector<int> fds;
        if (ends[1] >= 0) {
            fds.push_back(ends[1]);
        }
        for (int fd : c.more) {
            fds.push_back(fd == pipeFd ? statePipe[0] : fd);
        }
        ASSERT_TRUE(editor.sendControl(c.message, fds)) << c.what;
        for (int fd : {ends[1], statePipe[0], statePipe[1]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        // The editor closed what came: the effect sees its end.
        if (ends[0] >= 0) {
            EXPECT_TRUE(hxtest::seesTheOtherEndGo(ends[0])) << c.what << editor.errorOutput();
            close(ends[0]);
        }
    }

    // The process goes on: the next instance is served.
    std::unique_ptr<SessionEnd> good = editor.attach(file.fd);
    ASSERT_TRUE(good->waitFor(EditorMessage::kReady)) << editor.errorOutput();
    ASSERT_TRUE(good->open(host.window));
    EXPECT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); })) << editor.errorOutput();
    // One line for each, and nothing else.
    std::string const said = editor.errorOutput();
    EXPECT_EQ(countLines(said), static_cast<int>(std::size(cases))) << said;
    std::size_t lineStart = 0;
    while (lineStart < said.size()) {
        EXPECT_EQ(said.compare(lineStart, 16, "swivelo-editor: "), 0) << said.substr(lineStart);
        lineStart = said.find('\n', lineStart) + 1;
        if (lineStart == 0) {
            break;
        }
    }
    editor.closeControl();
    EXPECT_EQ(editor.waitForExit(), 0);
}

TEST_F(EditorAppWindowTest, EndsWhenTheHostsProcessEndsThoughTheSocketsStayOpen)
{
    // A child the host forked would hold the host's ends of the sockets;
    // here the test holds them, and a helper process is the host.
    HelperHost helper;
    ASSERT_GT(helper.pid, 0);
    ASSERT_GE(helper.processFd, 0);
    RealEditorProcess::Start start = normalStart(file);
    start.arguments = {"--parent-pid", std::to_string(helper.pid)};
    start.hostFd = helper.processFd;
    RealEditorProcess editor(start);
    ASSERT_TRUE(editor.waitFor(EditorMessage::kReady)) << editor.errorOutput();
    ASSERT_TRUE(editor.open(host.window));
    ASSERT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); })) << editor.errorOutput();

    helper.end();
    EXPECT_EQ(editor.waitForExit(), 0) << editor.errorOutput();
    EXPECT_TRUE(waitUntil([&] { return host.children().empty(); }));
    EXPECT_GE(editor.controlEnd, 0);
    EXPECT_GE(editor.effectEnd, 0);
    EXPECT_EQ(editor.errorOutput(), "");
}

TEST_F(EditorAppWindowTest, AnOpenThatACloseReadWithItTakesBackIsNeverShown)
{
    StandInHostWindow second;
    ASSERT_NE(second.display, nullptr);
    enum Step
    {
        kOpenFirst,
        kOpenSecond,
        kClose,
    };
    struct Case
    {
        char const* what;
        std::vector<Step> steps;
        bool shownInSecond;
    };
    Case const cases[] = {
        {"open, close", {kOpenFirst, kClose}, false},
        {"open, close, open elsewhere", {kOpenFirst, kClose, kOpenSecond}, true},
        {"open, open elsewhere, close", {kOpenFirst, kOpenSecond, kClose}, false},
    };
    for (Case const& c : cases) {
        host.watchArrivals();
        second.watchArrivals();
        // Sent while the editor still starts: it reads them all at once.
        RealEditorProcess editor(normalStart(file));
        std::uint32_t close = 0;
        for (Step step : c.steps) {
            if (step == kClose) {
                ASSERT_TRUE(editor.closeEditor()) << c.what;
                close = editor.lastSent();
            } else {
                ASSERT_TRUE(editor.open(step == kOpenFirst ? host.window : second.window)) << c.what;
            }
        }
        EditorMessage closed;
        ASSERT_TRUE(editor.waitFor(EditorMessage::kClosed, &closed)) << c.what << editor.errorOutput();
        EXPECT_EQ(closed.answered, close) << c.what;
        if (c.shownInSecond) {
            EXPECT_TRUE(waitUntil([&] { return second.showsOneEditorSizedChild(); })) << c.what;
        }
        // Ready first, then the answer, and nothing else.
        ASSERT_EQ(editor.received.size(), 2u) << c.what;
        EXPECT_EQ(editor.received[0].type, EditorMessage::kReady) << c.what;
        EXPECT_EQ(editor.received[1].sequence, 2u) << c.what;
        EXPECT_EQ(host.arrivals(), 0) << c.what;
        EXPECT_EQ(second.arrivals() > 0, c.shownInSecond) << c.what;
        EXPECT_TRUE(host.children().empty()) << c.what;
        editor.closeControl();
        EXPECT_EQ(editor.waitForExit(), 0) << c.what;
        EXPECT_EQ(editor.errorOutput(), "") << c.what;
        EXPECT_TRUE(waitUntil([&] { return second.children().empty(); })) << c.what;
    }
}

TEST_F(EditorAppWindowTest, ACloseDuringAKnobDragEndsItsEditBeforeTheAnswer)
{
    showTheKnob();
    RealEditorProcess editor(normalStart(file));
    ASSERT_TRUE(editor.open(host.window));
    ASSERT_GE(host.settledPicture().distinctColours, kPaintedColours) << editor.errorOutput();

    ASSERT_NO_FATAL_FAILURE(beginKnobDrag(host, editor, 2));
    // The button stays down while the host closes the editor.
    std::size_t const closeAt = editor.received.size();
    ASSERT_TRUE(editor.closeEditor());
    ASSERT_TRUE(editor.waitForClosed()) << editor.errorOutput();
    host.leftButton(false);
    std::vector<EditorMessage> const atClose(editor.received.begin() + static_cast<long>(closeAt),
                                             editor.received.end());
    ASSERT_GE(atClose.size(), 2u);
    EXPECT_EQ(atClose[atClose.size() - 2].type, EditorMessage::kEndEdit);
    EXPECT_EQ(atClose[atClose.size() - 2].id, kSpeedId);
    EXPECT_EQ(count(editor.received, EditorMessage::kBeginEdit), 1);
    EXPECT_EQ(count(editor.received, EditorMessage::kEndEdit), 1);

    // After the reopen a drag is a whole gesture again.
    ASSERT_TRUE(editor.open(host.window));
    ASSERT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); }));
    ASSERT_GE(host.settledPicture().distinctColours, kPaintedColours) << editor.errorOutput();
    std::size_t const reopenedAt = editor.received.size();
    ASSERT_NO_FATAL_FAILURE(beginKnobDrag(host, editor, 2));
    host.leftButton(false);
    ASSERT_TRUE(editor.waitFor(EditorMessage::kEndEdit)) << editor.errorOutput();
    std::vector<EditorMessage> const drag(editor.received.begin() + static_cast<long>(reopenedAt),
                                          editor.received.end());
    ASSERT_GE(drag.size(), 4u);
    EXPECT_EQ(drag.front().type, EditorMessage::kBeginEdit);
    EXPECT_EQ(drag.back().type, EditorMessage::kEndEdit);
    for (std::size_t i = 0; i < drag.size(); ++i) {
        EXPECT_EQ(drag[i].id, kSpeedId) << i;
        if (i > 0 && i + 1 < drag.size()) {
            EXPECT_EQ(drag[i].type, EditorMessage::kSetValue) << i;
        }
    }
    editor.closeControl();
    EXPECT_EQ(editor.waitForExit(), 0);
    EXPECT_EQ(editor.errorOutput(), "");
}

TEST_F(EditorAppWindowTest, InstancesShareTheProcessEachWithItsOwnWindowEditsAndEnd)
{
    showTheKnob();
    SharedStateFile otherFile;
    ASSERT_NE(otherFile.state, nullptr);
    showTheKnob(otherFile);
    StandInHostWindow beside(kBesideX);
    ASSERT_NE(beside.display, nullptr);
    RealEditorProcess editor(normalStart(file));
    std::unique_ptr<SessionEnd> other = editor.attach(otherFile.fd);
    ASSERT_GE(other->effectEnd, 0);
    // Each socket numbers its own records from 1.
    EditorMessage ready;
    ASSERT_TRUE(editor.waitFor(EditorMessage::kReady, &ready)) << editor.errorOutput();
    EXPECT_EQ(ready.sequence, 1u);
    ASSERT_TRUE(other->waitFor(EditorMessage::kReady, &ready)) << editor.errorOutput();
    EXPECT_EQ(ready.sequence, 1u);

    // Both show and paint, each in its own window.
    ASSERT_TRUE(editor.open(host.window));
    ASSERT_TRUE(other->open(beside.window));
    EXPECT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild() && beside.showsOneEditorSizedChild(); }));
    ASSERT_GE(host.settledPicture().distinctColours, kPaintedColours) << editor.errorOutput();
    Picture const shownBeside = beside.settledPicture();
    ASSERT_GE(shownBeside.distinctColours, kPaintedColours) << editor.errorOutput();

    // A drag in the one editor edits its own instance alone: the other's
    // answer to a Close comes after anything it sent before, and it sent
    // nothing else.
    ASSERT_NO_FATAL_FAILURE(beginKnobDrag(host, editor, 2));
    host.leftButton(false);
    ASSERT_TRUE(editor.waitFor(EditorMessage::kEndEdit)) << editor.errorOutput();
    ASSERT_TRUE(other->closeEditor());
    ASSERT_TRUE(other->waitForClosed()) << editor.errorOutput();
    ASSERT_EQ(other->received.size(), 2u);
    EXPECT_TRUE(beside.children().empty());
    ASSERT_TRUE(other->open(beside.window));
    EXPECT_TRUE(waitUntil([&] { return shows(beside, shownBeside); })) << editor.errorOutput();

    // The first instance goes (its effect closed it, editor and all): its
    // editor leaves its window, and the other lives on.
    editor.closeEffectEnd();
    EXPECT_TRUE(waitUntil([&] { return host.children().empty(); })) << editor.errorOutput();
    // Still painting: a value its effect shares shows (the knob turns).
    otherFile.state->storeValue(kSpeedId, 0.9f);
    EXPECT_TRUE(waitUntil([&] { return beside.picture().differenceTo(shownBeside) > 0.0005; })) << editor.errorOutput();
    ASSERT_TRUE(other->closeEditor());
    EXPECT_TRUE(other->waitForClosed()) << editor.errorOutput();
    EXPECT_TRUE(beside.children().empty());

    editor.closeControl();
    EXPECT_EQ(editor.waitForExit(), 0) << editor.errorOutput();
    EXPECT_EQ(editor.errorOutput(), "");
}

TEST_F(EditorAppWindowTest, AHostWindowDestroyedUnderAnEditorEndsTheProcessAtOnce)
{
    // Two instances, each shown; the host destroys the one's window in the
    // middle of a drag.
    showTheKnob();
    SharedStateFile otherFile;
    ASSERT_NE(otherFile.state, nullptr);
    StandInHostWindow beside(kBesideX);
    ASSERT_NE(beside.display, nullptr);
    RealEditorProcess editor(normalStart(file));
    std::unique_ptr<SessionEnd> other = editor.attach(otherFile.fd);
    ASSERT_TRUE(editor.open(host.window));
    ASSERT_TRUE(other->open(beside.window));
    ASSERT_GE(host.settledPicture().distinctColours, kPaintedColours) << editor.errorOutput();
    ASSERT_GE(beside.settledPicture().distinctColours, kPaintedColours) << editor.errorOutput();
    ASSERT_NO_FATAL_FAILURE(beginKnobDrag(host, editor, 1));

    // Once the editor is idle: a request of its own under way when the
    // window goes fails with an X error, and the toolkit ends the process on
    // one.
    host.settledPicture();
    host.destroyWindow();
    // The drag's edit ends before the process does.
    EXPECT_TRUE(editor.waitFor(EditorMessage::kEndEdit)) << editor.errorOutput();
    host.leftButton(false);
    // At once, without a Close, and without the toolkit's complaint about the
    // window it lost: every instance's socket ends, and each effect starts a
    // fresh process at its next open.
    EXPECT_EQ(editor.waitForExit(), 0);
    EXPECT_TRUE(editor.waitForTheEnd());
    EXPECT_TRUE(other->waitForTheEnd());
    EXPECT_EQ(editor.errorOutput(), "");
    EXPECT_EQ(count(editor.received, EditorMessage::kBeginEdit), 1);
    EXPECT_EQ(count(editor.received, EditorMessage::kEndEdit), 1);
    EXPECT_EQ(count(editor.received, EditorMessage::kClosed), 0);
    ASSERT_EQ(other->received.size(), 1u);
    EXPECT_EQ(other->received.front().type, EditorMessage::kReady);
    EXPECT_TRUE(waitUntil([&] { return beside.children().empty(); }));
    // The looks were kept for the next process.
    EXPECT_EQ(word(file, hx::kEditorStateAboutScreenDismissed), 1u);
    EXPECT_NE(word(otherFile, hx::kEditorStateZoomMargin), 0u);
}

TEST_F(EditorAppWindowTest, ASessionEndedUnderItsOpenMenuLeavesAtOnceAndGoesOnceTheMenuIsDown)
{
    struct Case
    {
        char const* what;
        bool closeFirst;
    };
    Case const cases[] = {
        {"a Close, then the end of the socket", true},
        {"the end of the socket alone", false},
    };
    for (Case const& c : cases) {
        SharedStateFile shared;
        SharedStateFile otherShared;
        showTheKnob(shared);
        showTheKnob(otherShared);
        StandInHostWindow beside(kBesideX);
        ASSERT_NE(beside.display, nullptr);
        RealEditorProcess editor(normalStart(shared));
        std::unique_ptr<SessionEnd> other = editor.attach(otherShared.fd);
        ASSERT_TRUE(editor.open(host.window)) << c.what;
        ASSERT_TRUE(other->open(beside.window)) << c.what;
        ASSERT_GE(host.settledPicture().distinctColours, kPaintedColours) << c.what << editor.errorOutput();
        ASSERT_GE(beside.settledPicture().distinctColours, kPaintedColours) << c.what << editor.errorOutput();
        int const screenWindows = viewableTopLevels(host.display);

        // The menu's own loop runs inside the press's handler of the first
        // instance's editor while its effect goes.
        ASSERT_TRUE(openMenu(host)) << c.what << editor.errorOutput();
        if (c.closeFirst) {
            ASSERT_TRUE(editor.closeEditor()) << c.what;
        }
        editor.closeEffectEnd();
        // Out of the host's window at once, the menu with it; the session
        // goes once the menu's loop has returned, and the process lives on.
        EXPECT_TRUE(waitUntil([&] { return host.children().empty(); })) << c.what << editor.errorOutput();
        EXPECT_TRUE(waitUntil([&] { return viewableTopLevels(host.display) == screenWindows; })) << c.what;
        EXPECT_TRUE(waitUntil([&] { return !editor.holds(editor.editorEndNames.at(0)); })) << c.what;
        ASSERT_TRUE(editor.isRunning()) << c.what << editor.errorOutput();

        // The other instance is served as before: it paints, and its edits
        // reach its effect.
        EXPECT_TRUE(followsItsEffect(beside, otherShared, 0.9f)) << c.what << editor.errorOutput();
        ASSERT_NO_FATAL_FAILURE(dragKnob(beside, *other)) << c.what << editor.errorOutput();
        ASSERT_TRUE(other->closeEditor()) << c.what;
        EXPECT_TRUE(other->waitForClosed()) << c.what << editor.errorOutput();

        editor.closeControl();
        EXPECT_EQ(editor.waitForExit(), 0) << c.what << editor.errorOutput();
        EXPECT_EQ(editor.errorOutput(), "") << c.what;
    }
}

TEST_F(EditorAppWindowTest, ACloseIsAnsweredBetweenTheBuildsOfInstancesAttachedAtOnce)
{
    constexpr int kAttached = 16;
    RealEditorProcess editor(normalStart(file));
    ASSERT_TRUE(editor.open(host.window));
    ASSERT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); })) << editor.errorOutput();
    ASSERT_GE(host.settledPicture().distinctColours, kPaintedColours) << editor.errorOutput();

    // Every Attach waits on the control socket before the Close is sent.
    std::vector<std::unique_ptr<SharedStateFile>> files;
    std::vector<std::unique_ptr<SessionEnd>> attached;
    for (int i = 0; i < kAttached; ++i) {
        files.push_back(std::make_unique<SharedStateFile>());
        ASSERT_NE(files.back()->state, nullptr);
        attached.push_back(editor.attach(files.back()->fd));
        ASSERT_GE(attached.back()->effectEnd, 0) << i;
    }
    ASSERT_TRUE(editor.closeEditor());
    ASSERT_TRUE(editor.waitForClosed()) << editor.errorOutput();
    std::int64_t const closedAt = editor.sentAtNs.back();
    ASSERT_NE(closedAt, 0);
    std::int64_t lastReady = 0;
    for (int i = 0; i < kAttached; ++i) {
        ASSERT_TRUE(attached[i]->waitFor(EditorMessage::kReady)) << i << editor.errorOutput();
        lastReady = std::max(lastReady, attached[i]->sentAtNs.back());
    }
    // Not behind all of them.
    EXPECT_LT(closedAt, lastReady);

    // Each is served.
    for (int i = 0; i < kAttached; ++i) {
        ASSERT_TRUE(attached[i]->closeEditor()) << i;
        EXPECT_TRUE(attached[i]->waitForClosed()) << i << editor.errorOutput();
    }
    editor.closeControl();
    EXPECT_EQ(editor.waitForExit(), 0) << editor.errorOutput();
    EXPECT_EQ(editor.errorOutput(), "");
}

TEST_F(EditorAppWindowTest, AnOpenIntoAWindowThatDoesNotExistIsRefusedAndTheSessionStays)
{
    SharedStateFile otherFile;
    showTheKnob(otherFile);
    StandInHostWindow beside(kBesideX);
    ASSERT_NE(beside.display, nullptr);
    RealEditorProcess editor(normalStart(file));
    std::unique_ptr<SessionEnd> other = editor.attach(otherFile.fd);
    ASSERT_TRUE(other->open(beside.window));
    ASSERT_GE(beside.settledPicture().distinctColours, kPaintedColours) << editor.errorOutput();

    Window destroyed = 0;
    {
        StandInHostWindow gone;
        ASSERT_NE(gone.display, nullptr);
        destroyed = gone.window;
        gone.destroyWindow();
    }
    struct Case
    {
        char const* what;
        std::uint64_t window;
    };
    Case const cases[] = {
        {"a destroyed window", destroyed},
        {"an id no client has", 0x1ffffff0u},
        // Cut to X's 32 bits, it would name the host's window.
        {"a window's id with bits above X's", (std::uint64_t(1) << 32) | host.window},
    };
    int const screenWindows = viewableTopLevels(host.display);
    float speed = 0.1f;
    for (Case const& c : cases) {
        ASSERT_TRUE(editor.open(c.window)) << c.what;
        EditorMessage refused;
        ASSERT_TRUE(editor.waitFor(EditorMessage::kOpenRefused, &refused)) << c.what << editor.errorOutput();
        EXPECT_EQ(refused.answered, editor.lastSent()) << c.what;
        ASSERT_TRUE(editor.isRunning()) << c.what << editor.errorOutput();
        // Shown nowhere.
        EXPECT_EQ(viewableTopLevels(host.display), screenWindows) << c.what;
        EXPECT_TRUE(host.children().empty()) << c.what;
        speed = 1.0f - speed;
        EXPECT_TRUE(followsItsEffect(beside, otherFile, speed)) << c.what;
    }
    // Ready, then the refusals, and nothing else.
    EXPECT_EQ(editor.received.size(), 1u + std::size(cases));
    EXPECT_EQ(count(editor.received, EditorMessage::kOpenRefused), static_cast<int>(std::size(cases)));

    // Still attached: an Open into a window that is there shows.
    ASSERT_TRUE(editor.open(host.window));
    EXPECT_TRUE(waitUntil([&] { return host.showsOneEditorSizedChild(); })) << editor.errorOutput();
    EXPECT_GE(host.settledPicture().distinctColours, kPaintedColours) << editor.errorOutput();
    ASSERT_TRUE(editor.closeEditor());
    EXPECT_TRUE(editor.waitForClosed()) << editor.errorOutput();
    ASSERT_TRUE(other->closeEditor());
    EXPECT_TRUE(other->waitForClosed()) << editor.errorOutput();

    editor.closeControl();
    EXPECT_EQ(editor.waitForExit(), 0) << editor.errorOutput();
    // One line for each refusal.
    EXPECT_EQ(countLines(editor.errorOutput()), static_cast<int>(std::size(cases))) << editor.errorOutput();
}

} // namespace
