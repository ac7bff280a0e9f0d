// The effect's side of the editor process, in-process on the fake host: the
// effect starts the fake editor (tests/wrapper/vst/fakeeditor) as it starts
// the real one, and the test drives that over its control socket. What is
// checked: when a process starts and with what (descriptors, arguments,
// signals), the refusals when none can start, edits and bad records from the
// editor, what the editor reads from the shared state, a killed editor, and
// closing the effect with the editor running, from inside a host callback
// and from another thread.

#include "audio/base/Parameter.h"
#include "audio/base/Port.h"
#include "product/swivelo/product/GlobalConstants.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/FakeEditorLink.h"
#include "support/FakeHost.h"
#include "support/ProcessCensus.h"
#include "support/ScratchFolder.h"
#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/vst/EditorStateWriter.h"
#include "wrapper/vst/VstEditor.h"
#include "wrapper/vst/VstPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using hxtest::FakeEditorLink;
using hxtest::FakeHost;
using hxtest::ProcessCensus;
using hxtest::ScratchFolder;

constexpr std::uintptr_t kWindow = 0x1234;
constexpr std::uintptr_t kOtherWindow = 0x5678;
constexpr int kParameters = 624;
constexpr std::chrono::seconds kBound{10};

// Counts the instance's teardown, and whether it ran while a host callback
// was still on the stack.
class CountingPlugin : public hx::VstPlugin
{
public:
    using hx::VstPlugin::VstPlugin;
    ~CountingPlugin() override
    {
        ++s_destroyed;
        if (s_insideCallback.load()) {
            ++s_destroyedInsideCallback;
        }
    }
    static std::atomic<int> s_destroyed;
    static std::atomic<int> s_destroyedInsideCallback;
    static std::atomic<bool> s_insideCallback;
};

std::atomic<int> CountingPlugin::s_destroyed(0);
std::atomic<int> CountingPlugin::s_destroyedInsideCallback(0);
std::atomic<bool> CountingPlugin::s_insideCallback(false);

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Sets or unsets an environment variable for a scope.
class ScopedVariable
{
public:
    ScopedVariable(char const* name, char const* value)
        : m_name(name)
        , m_had(std::getenv(name) != nullptr)
        , m_old(m_had ? std::getenv(name) : "")
    {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable()
    {
        if (m_had) {
            setenv(m_name.c_str(), m_old.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name;
    bool m_had;
    std::string m_old;
};

std::vector<std::string> lines(std::string const& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

class VstPluginEditorProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CountingPlugin::s_destroyed = 0;
        CountingPlugin::s_destroyedInsideCallback = 0;
        CountingPlugin::s_insideCallback = false;
        make(SWIVELO_FAKE_EDITOR);
    }
    void TearDown() override { closeEffect(); }

    void make(std::string const& editorProgram)
    {
        hx::Globals* const globals = new hx::Globals();
        graph = new hx::Plugin(globals);
        plugin = new CountingPlugin(globals, graph, FakeHost::callback(), editorProgram);
        effect = plugin->getAeffect();
    }
    void closeEffect()
    {
        if (effect != nullptr) {
            hx::AEffect* const closing = effect;
            effect = nullptr;
            plugin = nullptr;
            closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f);
        }
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }
    static void* window(std::uintptr_t id) { return reinterpret_cast<void*>(id); }
    hx::VstEditor* bridge() { return static_cast<hx::VstEditor*>(plugin->getEditor()); }
    float plain(int id) { return graph->getParameter(id)->getPort()->getValue(); }
    std::vector<std::uint32_t> plainBits()
    {
        std::vector<std::uint32_t> bits;
        for (int id = 0; id < kParameters; ++id) {
            bits.push_back(bitsOf(plain(id)));
        }
        return bits;
    }

    // The host's effClose on a thread of its own, made while this thread is
    // inside one of the host's callbacks; returns once effClose has.
    static void closeOnAnotherThread(hx::AEffect* closing)
    {
        std::thread([closing]() { closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f); }).join();
    }

    // What the host heard since it was cleared: the begin of id's gesture,
    // and its end on `thread`.
    void expectOnlyTheGestureOf(int id, std::thread::id thread)
    {
        ASSERT_EQ(host.calls.size(), 2u);
        EXPECT_EQ(host.calls[0].opcode, hx::audioMasterBeginEdit);
        EXPECT_EQ(host.calls[0].index, id);
        EXPECT_EQ(host.calls[1].opcode, hx::audioMasterEndEdit);
        EXPECT_EQ(host.calls[1].index, id);
        EXPECT_EQ(host.calls[1].thread, thread);
    }

    // effEditOpen, the fake editor's hello and its Open record.
    void openEditor(std::uintptr_t id = kWindow)
    {
        ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(id)), 1);
        ASSERT_TRUE(link.accept()) << "no editor process connected";
        EXPECT_EQ(link.nextEvent(), "open " + std::to_string(id) + " 1");
    }

    void process(int blocks, int frames = 512)
    {
        std::vector<float> l(static_cast<std::size_t>(frames), 0.25f), r = l;
        for (int i = 0; i < blocks; ++i) {
            float* io[2] = {l.data(), r.data()};
            effect->processReplacing(effect, io, io, frames);
        }
    }

    // The effect keeps working: it processes to finite output, takes and
    // reads back parameters.
    void expectWorking()
    {
        process(8);
        effect->setParameter(effect, 5, 0.25f);
        EXPECT_EQ(effect->getParameter(effect, 5), 0.25f);
        effect->setParameter(effect, 4, 1.0f);
        EXPECT_EQ(effect->getParameter(effect, 4), 0.5f);
    }

    // A host whose automate callback takes a millisecond, and an editor that
    // has sent a value for each of up to 150 parameters; how many it sent.
    int sweepIntoASlowHost()
    {
        host.clear();
        host.onCall = [](FakeHost::Call const& call) {
            if (call.opcode == hx::audioMasterAutomate) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        return std::stoi(link.command("sweep 24 150").substr(3));
    }
    static int callsWithinTheBudget()
    {
        return static_cast<int>(hx::VstEditor::APPLY_BUDGET / std::chrono::milliseconds(1)) + 1;
    }

    FakeHost host;
    FakeEditorLink link;
    hx::Plugin* graph = nullptr;
    CountingPlugin* plugin = nullptr;
    hx::AEffect* effect = nullptr;
};

// The rectangle needs no process; building, resuming, processing and the
// editor calls before an open start no process and no thread. The open
// starts exactly one process and still no thread.
TEST_F(VstPluginEditorProcessTest, NothingStartsBeforeTheFirstOpenAndTheOpenStartsOneProcessAndNoThread)
{
    closeEffect();
    int const threads = ProcessCensus::threadCount();
    ASSERT_TRUE(ProcessCensus::children().empty());
    make(SWIVELO_FAKE_EDITOR);
    hx::ERect* rect = nullptr;
    EXPECT_EQ(dispatch(hx::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 669);
    EXPECT_EQ(rect->right, 499);
    dispatch(hx::effOpen);
    dispatch(hx::effSetSampleRate, 0, 0, nullptr);
    dispatch(hx::effMainsChanged, 0, 1);
    process(12);
    dispatch(hx::effEditIdle);
    dispatch(hx::effEditClose);
    effect->setParameter(effect, 5, 0.5f);
    EXPECT_EQ(ProcessCensus::threadCount(), threads);
    EXPECT_TRUE(ProcessCensus::children().empty());
    EXPECT_EQ(bridge()->getEditorProcessId(), -1);

    openEditor();
    EXPECT_TRUE(ProcessCensus::children().empty()) << "the editor is no child of the host's";
    EXPECT_NE(link.hello().parent, getpid());
    EXPECT_EQ(bridge()->getEditorProcessId(), link.hello().pid);
    process(12);
    dispatch(hx::effEditIdle);
    EXPECT_EQ(ProcessCensus::threadCount(), threads);
}

// The start-up contract: descriptors 0 to 4 only, whatever the host holds
// open (close-on-exec or not), 4 a process descriptor of the host; the
// arguments; no blocked and no ignored signal whatever the host's thread
// has, nor a handler of the host's; the shared state already valid.
TEST_F(VstPluginEditorProcessTest, TheEditorProcessStartsWithDescriptorsZeroToFourAndDefaultSignals)
{
    int plainPipe[2];
    ASSERT_EQ(pipe(plainPipe), 0);
    int closingPipe[2];
    ASSERT_EQ(pipe2(closingPipe, O_CLOEXEC), 0);
    int const plainFile = open("/proc/self/status", O_RDONLY);
    ASSERT_GE(plainFile, 0);

    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t previousMask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previousMask), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction = {};
    ASSERT_EQ(sigaction(SIGUSR2, &ignore, &previousAction), 0);

    openEditor();

    sigaction(SIGUSR2, &previousAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    for (int fd : {plainPipe[0], plainPipe[1], closingPipe[0], closingPipe[1], plainFile}) {
        close(fd);
    }

    FakeEditorLink::Hello const& hello = link.hello();
    EXPECT_EQ(hello.fds, "0,1,2,3,4") << "the host's own descriptors reached the editor process";
    EXPECT_EQ(hello.host, getpid());
    EXPECT_EQ(hello.argv, (std::vector<std::string>{SWIVELO_FAKE_EDITOR, "--parent-pid", std::to_string(getpid())}));
    // Every signal, the C library's own 32 and 33 included.
    EXPECT_EQ(hello.blockedSignals, "0000000000000000");
    EXPECT_EQ(hello.ignoredSignals, "0000000000000000");
    EXPECT_TRUE(hello.stateValid);
}

// Started from another thread, the editor is tied to the host's process,
// not to that thread: it outlives the thread and watches the process.
TEST_F(VstPluginEditorProcessTest, AnEditorStartedOffTheMainThreadWatchesTheHostsProcess)
{
    std::thread([this]() { EXPECT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1); }).join();
    ASSERT_TRUE(link.accept());
    EXPECT_EQ(link.hello().argv,
              (std::vector<std::string>{SWIVELO_FAKE_EDITOR, "--parent-pid", std::to_string(getpid())}));
    EXPECT_EQ(link.hello().host, getpid());
    EXPECT_EQ(link.nextEvent(), "open " + std::to_string(kWindow) + " 1");
    EXPECT_EQ(link.command("edit 5 0.5"), "ok 4") << "it lives on after the thread that started it";
}

// Where no editor process can start, effEditOpen answers 0 and says why in
// one line; nothing is left running and the effect works on.
TEST(VstPluginEditorRefusalTest, WithoutAnEditorProcessTheOpenAnswersZeroWithOneLine)
{
    ScratchFolder scratch("editor-process");
    fs::path const notAProgram = scratch.path() / "swivelo-editor";
    {
        std::ofstream(notAProgram) << "neither a program nor a script\n";
    }
    fs::permissions(notAProgram, fs::perms::owner_all);
    fs::path const folder = scratch.path() / "folder";
    fs::create_directories(folder);
    fs::path const missing = scratch.path() / "missing";
    struct Case
    {
        char const* label;
        std::string program;
        char const* display;
        char const* line;
    };
    Case const cases[] = {
        {"no display", SWIVELO_FAKE_EDITOR, nullptr, "Swivelo: no editor: no X11 display (DISPLAY is not set).\n"},
        {"an empty display", SWIVELO_FAKE_EDITOR, "", "Swivelo: no editor: no X11 display (DISPLAY is not set).\n"},
        {"a missing program", missing.string(), ":0", nullptr},
        {"a file that cannot run", notAProgram.string(), ":0", nullptr},
        {"a folder", folder.string(), ":0", nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        FakeHost host;
        ScopedVariable display("DISPLAY", c.display);
        hx::Globals* const globals = new hx::Globals();
        hx::VstPlugin* const plugin = new hx::VstPlugin(globals, new hx::Plugin(globals), host.callback(), c.program);
        hx::AEffect* const effect = plugin->getAeffect();
        effect->dispatcher(effect, hx::effMainsChanged, 0, 1, nullptr, 0.0f);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(effect->dispatcher(effect, hx::effEditOpen, 0, 0, reinterpret_cast<void*>(kWindow), 0.0f), 0);
        effect->dispatcher(effect, hx::effEditIdle, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, hx::effEditClose, 0, 0, nullptr, 0.0f);
        std::string const said = ::testing::internal::GetCapturedStderr();
        std::vector<std::string> const said_lines = lines(said);
        ASSERT_EQ(said_lines.size(), 1u) << said;
        if (c.line != nullptr) {
            EXPECT_EQ(said, c.line);
        } else {
            EXPECT_EQ(said.rfind("Swivelo: no editor: ", 0), 0u) << said;
        }
        EXPECT_TRUE(ProcessCensus::children().empty()) << "nothing left running, not even a zombie";

        std::vector<float> l(512, 0.25f), r = l;
        float* io[2] = {l.data(), r.data()};
        for (int i = 0; i < 8; ++i) {
            effect->processReplacing(effect, io, io, 512);
        }
        EXPECT_TRUE(std::isfinite(l[511]) && std::isfinite(r[511]));
        effect->setParameter(effect, 4, 1.0f);
        EXPECT_EQ(effect->getParameter(effect, 4), 0.5f);
        // And a later open still answers the same.
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(effect->dispatcher(effect, hx::effEditOpen, 0, 0, reinterpret_cast<void*>(kWindow), 0.0f), 0);
        EXPECT_EQ(lines(::testing::internal::GetCapturedStderr()).size(), 1u);
        effect->dispatcher(effect, hx::effClose, 0, 0, nullptr, 0.0f);
    }
}

// The editor's edits reach the host only when it idles the editor, on the
// thread that idles it, as gesture, normalised value and gesture end.
TEST_F(VstPluginEditorProcessTest, EditsReachTheHostOnTheThreadThatIdlesTheEditor)
{
    openEditor();
    host.clear();
    // The fake editor's first record was its Ready.
    EXPECT_EQ(link.command("edit 4 1"), "ok 4");
    EXPECT_EQ(link.command("edit 0 0.5"), "ok 7");
    EXPECT_TRUE(host.calls.empty()) << "nothing is applied before the host's idle";
    EXPECT_EQ(plain(4), 0.0f);

    std::thread::id idler;
    std::thread([this, &idler]() {
        idler = std::this_thread::get_id();
        dispatch(hx::effEditIdle);
    }).join();
    struct Expected
    {
        int32_t opcode;
        int32_t index;
        float opt;
    };
    Expected const expected[] = {{hx::audioMasterBeginEdit, 4, 0.0f},     {hx::audioMasterAutomate, 4, 0.5f},
                                 {hx::audioMasterEndEdit, 4, 0.0f},       {hx::audioMasterBeginEdit, 0, 0.0f},
                                 {hx::audioMasterAutomate, 0, 9.0f / 18}, {hx::audioMasterEndEdit, 0, 0.0f}};
    ASSERT_EQ(host.calls.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(host.calls[i].opcode, expected[i].opcode) << i;
        EXPECT_EQ(host.calls[i].index, expected[i].index) << i;
        if (expected[i].opcode == hx::audioMasterAutomate) {
            EXPECT_EQ(host.calls[i].opt, expected[i].opt) << i;
        }
        EXPECT_EQ(host.calls[i].thread, idler) << i;
        EXPECT_EQ(host.calls[i].effect, effect);
    }
    EXPECT_EQ(plain(4), 1.0f) << "\"Fixed\"";
    EXPECT_EQ(plain(0), 9.0f);
    FakeEditorLink::State const state = link.state();
    EXPECT_EQ(state.applied, 7u) << "the editor learns how far its edits were applied";
    EXPECT_EQ(effect->getParameter(effect, 4), 0.5f);
}

// Records the effect must not apply: each is dropped, changes no parameter
// and reaches no host; the first of each reason says so in one line, the
// rest are counted and told in one line when the editor closes; a good edit
// after them still goes through.
TEST_F(VstPluginEditorProcessTest, BadRecordsAreDroppedWithOneLinePerReason)
{
    openEditor();
    std::vector<std::uint32_t> const before = plainBits();
    auto record = [](int type, std::uint32_t sequence, std::int32_t id, float value) {
        unsigned char bytes[16] = {};
        bytes[0] = static_cast<unsigned char>(type);
        std::memcpy(bytes + 4, &sequence, 4);
        std::memcpy(bytes + 8, &id, 4);
        std::memcpy(bytes + 12, &value, 4);
        std::string hex;
        char pair[3];
        for (unsigned char b : bytes) {
            std::snprintf(pair, sizeof pair, "%02x", b);
            hex += pair;
        }
        return hex;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        char const* label;
        std::string hex;
        char const* line;
    };
    std::string const good = record(2, 1, 5, 0.5f);
    Case const cases[] = {
        {"15 bytes", good.substr(0, 30), "Swivelo: a message from the editor was dropped: wrong length."},
        {"17 bytes", good + "00", nullptr},
        {"64 bytes", good + good + good + good, nullptr},
        {"an unknown type", record(9, 1, 5, 0.5f),
         "Swivelo: a message from the editor was dropped: unknown message type."},
        {"the effect's own Open", record(16, 1, 5, 0.5f),
         "Swivelo: a message from the editor was dropped: message type of the other direction."},
        {"padding set", "02ff" + good.substr(4),
         "Swivelo: a message from the editor was dropped: reserved bytes not zero."},
        {"id 624", record(2, 1, 624, 0.5f),
         "Swivelo: a message from the editor was dropped: parameter id out of range."},
        {"id -1", record(1, 1, -1, 0.0f), nullptr},
        {"NaN", record(2, 1, 5, nan), "Swivelo: a message from the editor was dropped: value not finite."},
        {"1.5", record(2, 1, 5, 1.5f), "Swivelo: a message from the editor was dropped: value outside 0..1."},
        {"-0.25", record(2, 1, 5, -0.25f), nullptr},
        {"reserved parameter 6", record(2, 1, 6, 0.5f),
         "Swivelo: an edit from the editor was dropped: parameter 6 is not editable."},
        {"a gesture on reserved parameter 6", record(1, 1, 6, 0.0f), nullptr},
    };
    for (Case const& c : cases) {
        host.clear();
        ASSERT_EQ(link.command("raw " + c.hex), "ok") << c.label;
        ::testing::internal::CaptureStderr();
        dispatch(hx::effEditIdle);
        std::string const said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.line != nullptr ? std::string(c.line) + "\n" : std::string()) << c.label;
        EXPECT_TRUE(host.calls.empty()) << c.label;
        EXPECT_TRUE(plainBits() == before) << c.label << " changed a parameter";
    }
    EXPECT_TRUE(bridge()->isOpen()) << "bad records do not end the editor";
    EXPECT_EQ(link.command("edit 5 0.75"), "ok 4");
    dispatch(hx::effEditIdle);
    EXPECT_EQ(plain(5), 0.75f);
    EXPECT_EQ(host.countOf(hx::audioMasterAutomate), 1);
    ::testing::internal::CaptureStderr();
    dispatch(hx::effEditClose);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Swivelo: 5 more messages from the editor were dropped for the same reasons.\n");
}

// What the editor process reads at fd 4: the graph's plain values bit for
// bit after host writes, program selections and chunk loads, each write
// counted; the suspended flag and the information line's texts.
TEST_F(VstPluginEditorProcessTest, TheEditorReadsTheEffectsValuesTextsAndSuspendedState)
{
    openEditor();
    EXPECT_EQ(link.values(), plainBits()) << "every value is there when the editor starts";
    FakeEditorLink::State state = link.state();
    EXPECT_EQ(state.bypassed, 1) << "built suspended";

    std::vector<unsigned char> bank;
    {
        void* data = nullptr;
        intptr_t const size = dispatch(hx::effGetChunk, 0, 0, &data);
        ASSERT_GT(size, 0);
        bank.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    }
    struct Step
    {
        char const* label;
        std::function<void()> run;
    };
    Step const steps[] = {
        {"host writes",
         [this]() {
             effect->setParameter(effect, 5, 0.3f);
             effect->setParameter(effect, 4, 1.0f);
             effect->setParameter(effect, 0, 0.5f);
             effect->setParameter(effect, 26, 0.6f);
         }},
        {"a program selection", [this]() { dispatch(hx::effSetProgram, 0, 12); }},
        {"a bank chunk",
         [this, &bank]() { dispatch(hx::effSetChunk, 0, static_cast<intptr_t>(bank.size()), bank.data()); }},
    };
    for (Step const& step : steps) {
        unsigned long const changes = link.state().changes;
        step.run();
        state = link.state();
        EXPECT_GT(state.changes, changes) << step.label;
        EXPECT_EQ(link.values(), plainBits()) << step.label;
    }
    process(16);
    EXPECT_EQ(link.values(), plainBits()) << "after processing";
    // And a single write lands bitwise as the host's read implies it.
    effect->setParameter(effect, 24, 0.375f);
    std::vector<std::uint32_t> const values = link.values();
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kParameters));
    EXPECT_EQ(values[24], bitsOf(0.375f));

    std::string const welcome = hx::GlobalConstants::WELCOME_TEXT;
    char const* const texts[] = {welcome.c_str(), welcome.c_str(), "Plugin is activated.", "Plugin is activated."};
    for (char const* text : texts) {
        dispatch(hx::effMainsChanged, 0, 1);
        state = link.state();
        EXPECT_EQ(state.bypassed, 0);
        EXPECT_EQ(state.text, text);
        dispatch(hx::effMainsChanged, 0, 0);
        EXPECT_EQ(link.state().bypassed, 1);
    }
    std::vector<unsigned char> newer(bank.size(), 0);
    int32_t const seven = 7;
    std::memcpy(newer.data(), &seven, 4);
    EXPECT_EQ(dispatch(hx::effSetChunk, 0, static_cast<intptr_t>(newer.size()), newer.data()), 0);
    EXPECT_EQ(link.state().text, "Could not load bank. It was made with a newer version.");
}

// An editor process killed from outside: the host gets no SIGPIPE (none is
// handled here, so one would end the test). While the host shows it, it
// comes back by itself at the next idle, in the same window; after a close,
// or when the host opens it elsewhere, the open starts a new process. Either
// way the new one numbers its edits from 1.
TEST_F(VstPluginEditorProcessTest, AKilledEditorComesBackByItselfOrWithTheNextOpen)
{
    enum Next
    {
        kIdle,
        kEditClose,
        kOpenAgain
    };
    struct Row
    {
        char const* label;
        Next next;
        bool waitForDeath;
    };
    Row const rows[] = {{"idle after it died", kIdle, true},
                        {"close at once", kEditClose, false},
                        {"close after it died", kEditClose, true},
                        {"open elsewhere at once", kOpenAgain, false},
                        {"idle after it died, shown elsewhere", kIdle, true}};
    openEditor();
    std::uintptr_t shownIn = kWindow;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        pid_t const killed = link.hello().pid;
        ASSERT_EQ(kill(killed, SIGKILL), 0);
        if (row.waitForDeath) {
            ASSERT_TRUE(ProcessCensus::waitUntilEnded(killed));
        }
        ::testing::internal::CaptureStderr();
        switch (row.next) {
        case kIdle:
            dispatch(hx::effEditIdle);
            EXPECT_TRUE(bridge()->isOpen()) << "the host still shows it";
            dispatch(hx::effEditIdle);
            break;
        case kEditClose:
            dispatch(hx::effEditClose);
            EXPECT_FALSE(bridge()->isOpen());
            break;
        case kOpenAgain:
            break;
        }
        if (row.next != kIdle) {
            EXPECT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kOtherWindow)), 1);
            shownIn = kOtherWindow;
        }
        std::string const said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(link.accept()) << said;
        EXPECT_NE(link.hello().pid, killed);
        EXPECT_EQ(link.nextEvent(), "open " + std::to_string(shownIn) + " 1") << "a new process, from 1";
        EXPECT_TRUE(ProcessCensus::children().empty()) << "no zombie of the host's";
        EXPECT_EQ(said, "") << "a started editor's end is no news";
        host.clear();
        EXPECT_EQ(link.command("edit 5 0.5"), "ok 4");
        dispatch(hx::effEditIdle);
        EXPECT_EQ(host.countOf(hx::audioMasterAutomate), 1);
        EXPECT_EQ(link.state().applied, 4u);
    }
    expectWorking();
}

// The editor leaves the host's window on effEditClose (it confirms with
// Closed) and stays for the next open; one that never confirms is ended
// within the bound, with one line.
TEST_F(VstPluginEditorProcessTest, CloseWaitsForTheEditorToLeaveOrEndsIt)
{
    openEditor();
    pid_t const first = link.hello().pid;
    dispatch(hx::effEditClose);
    EXPECT_EQ(link.nextEvent(), "close 2");
    EXPECT_FALSE(bridge()->isOpen());
    EXPECT_EQ(bridge()->getEditorProcessId(), first) << "it stays between a close and the next open";
    ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kOtherWindow)), 1);
    EXPECT_EQ(link.nextEvent(), "open " + std::to_string(kOtherWindow) + " 3") << "the same process";

    EXPECT_EQ(link.command("answer-close 0"), "ok");
    ::testing::internal::CaptureStderr();
    dispatch(hx::effEditClose);
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Swivelo: the editor did not leave the host's window in time; it was ended.\n");
    EXPECT_EQ(bridge()->getEditorProcessId(), -1);
    EXPECT_TRUE(ProcessCensus::children().empty());
    openEditor();
    EXPECT_NE(link.hello().pid, first);
}

// effClose with the editor open ends and reaps the editor process: no
// child, not even a zombie; the instance is taken down once.
TEST_F(VstPluginEditorProcessTest, EffCloseWithTheEditorOpenLeavesNoChild)
{
    openEditor();
    pid_t const editor = link.hello().pid;
    closeEffect();
    EXPECT_EQ(CountingPlugin::s_destroyed.load(), 1);
    EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor));
    EXPECT_TRUE(ProcessCensus::children().empty()) << "no zombie of the host's";
}

// A host that closes the effect from inside its automate callback, which
// the effect makes while applying an edit during effEditIdle: the effect is
// taken down once, only after that callback and the idle returned, and no
// host call follows (the rest of the edits is not applied, and the gesture
// the host let go of with the effect is not ended behind its back).
TEST_F(VstPluginEditorProcessTest, EffCloseFromInsideTheAutomateCallbackTearsDownAfterTheIdleReturns)
{
    openEditor();
    pid_t const editor = link.hello().pid;
    host.clear();
    hx::AEffect* const closing = effect;
    host.onCall = [closing](FakeHost::Call const& call) {
        if (call.opcode == hx::audioMasterAutomate) {
            CountingPlugin::s_insideCallback = true;
            closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f);
            EXPECT_EQ(CountingPlugin::s_destroyed.load(), 0) << "taken down under the idle's feet";
            CountingPlugin::s_insideCallback = false;
        }
    };
    EXPECT_EQ(link.command("edit 5 0.5"), "ok 4");
    EXPECT_EQ(link.command("edit 4 1"), "ok 7");
    closing->dispatcher(closing, hx::effEditIdle, 0, 0, nullptr, 0.0f);
    effect = nullptr;
    plugin = nullptr;
    host.onCall = nullptr;
    EXPECT_EQ(CountingPlugin::s_destroyed.load(), 1);
    EXPECT_EQ(CountingPlugin::s_destroyedInsideCallback.load(), 0);
    EXPECT_EQ(host.countOf(hx::audioMasterBeginEdit), 1);
    EXPECT_EQ(host.countOf(hx::audioMasterAutomate), 1);
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back().opcode, hx::audioMasterAutomate) << "no host call follows the close";
    EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor));
    EXPECT_TRUE(ProcessCensus::children().empty());
}

// effClose on another thread while the host's callback (made during the
// editor's idle) waits for a lock that the closing thread holds: a close
// that waited for the idle to end would never return. Bounded: a deadlock
// fails the test and ends the run instead of hanging it.
TEST_F(VstPluginEditorProcessTest, EffCloseOnAnotherThreadWhileTheCallbackWaitsForItsLockDoesNotDeadlock)
{
    openEditor();
    pid_t const editor = link.hello().pid;
    std::mutex hostLock;
    std::promise<void> lockTaken;
    std::promise<void> callbackEntered;
    std::atomic<bool> signalled(false);
    host.onCall = [&](FakeHost::Call const& call) {
        if (call.opcode == hx::audioMasterBeginEdit && !signalled.exchange(true)) {
            CountingPlugin::s_insideCallback = true;
            callbackEntered.set_value();
            std::lock_guard<std::mutex> hold(hostLock);
            CountingPlugin::s_insideCallback = false;
        }
    };
    EXPECT_EQ(link.command("edit 5 0.5"), "ok 4");
    hx::AEffect* const closing = effect;
    effect = nullptr;
    plugin = nullptr;

    // Fails and ends the run when a future is not ready within the bound.
    auto bounded = [](std::future<void>& future, char const* what) {
        if (future.wait_for(kBound) != std::future_status::ready) {
            ADD_FAILURE() << what;
            std::fflush(nullptr);
            std::_Exit(1);
        }
    };
    std::future<void> locked = lockTaken.get_future();
    std::future<void> entered = callbackEntered.get_future();
    std::future<void> closed = std::async(std::launch::async, [&]() {
        std::lock_guard<std::mutex> hold(hostLock);
        lockTaken.set_value();
        entered.wait();
        closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f);
    });
    bounded(locked, "the closing thread did not take the host's lock");
    std::future<void> idled = std::async(
        std::launch::async, [closing]() { closing->dispatcher(closing, hx::effEditIdle, 0, 0, nullptr, 0.0f); });
    bounded(closed, "effClose did not return while the host's callback waited for the closer's lock");
    bounded(idled, "the idle did not return once the lock was free");
    host.onCall = nullptr;
    EXPECT_EQ(CountingPlugin::s_destroyed.load(), 1);
    EXPECT_EQ(CountingPlugin::s_destroyedInsideCallback.load(), 0);
    EXPECT_EQ(host.countOf(hx::audioMasterAutomate), 0) << "no host call after the close";
    EXPECT_EQ(host.countOf(hx::audioMasterEndEdit), 1) << "but the end of the gesture the host was told of";
    EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor));
    EXPECT_TRUE(ProcessCensus::children().empty());
}

// The threads that meet the channel at once, for ThreadSanitizer: the
// host's user-interface thread idles the editor (applying a flood of
// edits), the processing thread processes and takes automation, another
// thread writes and reads parameters. Afterwards the editor reads exactly
// the graph's values.
TEST_F(VstPluginEditorProcessTest, IdleProcessingAndHostWritesOnThreeThreads)
{
    dispatch(hx::effMainsChanged, 0, 1);
    openEditor();
    std::atomic<bool> running(true);
    std::thread processing([this, &running]() {
        std::vector<float> l(256, 0.25f), r = l;
        float* io[2] = {l.data(), r.data()};
        for (int block = 0; running.load(); ++block) {
            effect->setParameter(effect, 24 + block % 30, static_cast<float>(block % 8) / 8.0f);
            effect->processReplacing(effect, io, io, 256);
        }
    });
    std::thread writing([this, &running]() {
        for (int i = 0; running.load(); ++i) {
            effect->setParameter(effect, 1 + i % 5, static_cast<float>(i % 10) / 10.0f);
            (void)effect->getParameter(effect, 5);
        }
    });
    for (int round = 0; round < 20; ++round) {
        EXPECT_EQ(link.command("flood 5 50").rfind("ok ", 0), 0u);
        for (int i = 0; i < 5; ++i) {
            dispatch(hx::effEditIdle);
        }
    }
    running = false;
    processing.join();
    writing.join();
    dispatch(hx::effEditIdle);
    EXPECT_EQ(link.values(), plainBits());
    EXPECT_GT(host.countOf(hx::audioMasterAutomate), 0);
}

// The host holds only 0 to 2 when it creates the effect, so the shared
// memory gets descriptor 3, the very number the editor finds its control
// socket on: the editor still gets the control socket on 3 and the host's
// process descriptor on 4, and the memory with its instance's socket.
TEST_F(VstPluginEditorProcessTest, TheEditorGetsItsDescriptorsWhateverNumbersTheHostHeld)
{
    closeEffect();
    // Moved out of the way for the effect's creation, and back afterwards.
    std::vector<std::pair<int, int>> moved;
    for (int fd = 3; fd <= 5; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) {
            moved.emplace_back(fd, fcntl(fd, F_DUPFD_CLOEXEC, 100));
            close(fd);
        }
    }
    make(SWIVELO_FAKE_EDITOR);
    EXPECT_EQ(plugin->getEditorState()->fileDescriptor(), 3);
    {
        FakeEditorLink own;
        ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
        ASSERT_TRUE(own.accept());
        EXPECT_EQ(own.hello().fds, "0,1,2,3,4");
        EXPECT_TRUE(own.hello().stateValid) << "the attached state is the shared state";
        EXPECT_EQ(own.hello().host, getpid());
        EXPECT_EQ(own.nextEvent(), "open " + std::to_string(kWindow) + " 1") << "descriptor 3 is the control socket";
        EXPECT_EQ(own.command("edit 5 0.5"), "ok 4");
        dispatch(hx::effEditIdle);
        EXPECT_EQ(plain(5), 0.5f);
        closeEffect();
    }
    for (auto const& [fd, saved] : moved) {
        dup2(saved, fd);
        close(saved);
    }
}

// Walks the host's gesture calls in order: a begin only for a parameter
// without an open gesture, an end only for one with, none left open.
void expectBalancedGestures(std::vector<FakeHost::Call> const& calls, char const* label)
{
    std::vector<bool> open(kParameters, false);
    for (FakeHost::Call const& call : calls) {
        if (call.opcode == hx::audioMasterBeginEdit) {
            EXPECT_FALSE(open.at(static_cast<std::size_t>(call.index))) << label << ": a second begin " << call.index;
            open.at(static_cast<std::size_t>(call.index)) = true;
        } else if (call.opcode == hx::audioMasterEndEdit) {
            EXPECT_TRUE(open.at(static_cast<std::size_t>(call.index))) << label << ": an end alone " << call.index;
            open.at(static_cast<std::size_t>(call.index)) = false;
        }
    }
    for (int id = 0; id < kParameters; ++id) {
        EXPECT_FALSE(open[static_cast<std::size_t>(id)]) << label << ": a gesture left open " << id;
    }
}

// Whatever the editor sends or however it goes, the host hears balanced
// gestures, and the next drag after it is begin, value, end.
TEST_F(VstPluginEditorProcessTest, TheHostHearsBalancedGesturesWhateverTheEditorDoes)
{
    auto killNow = [this](int signal) {
        pid_t const pid = link.hello().pid;
        ASSERT_EQ(kill(pid, signal), 0);
        if (signal == SIGKILL) {
            ASSERT_TRUE(ProcessCensus::waitUntilEnded(pid));
        }
    };
    struct Row
    {
        char const* label;
        std::function<void()> run;
        // Gestures the host was told of, all ended by the row's end.
        int gestures;
    };
    Row const rows[] = {
        {"an end without a begin",
         [&]() {
             EXPECT_EQ(link.command("end 5").rfind("ok ", 0), 0u);
             dispatch(hx::effEditIdle);
         },
         0},
        {"a begin twice, in one idle and in two",
         [&]() {
             link.command("begin 5");
             link.command("begin 5");
             dispatch(hx::effEditIdle);
             link.command("begin 5");
             link.command("set 5 0.5");
             dispatch(hx::effEditIdle);
             link.command("end 5");
             link.command("end 5");
             dispatch(hx::effEditIdle);
         },
         1},
        {"the editor killed during a drag",
         [&]() {
             link.command("begin 5");
             link.command("set 5 0.25");
             dispatch(hx::effEditIdle);
             killNow(SIGKILL);
             dispatch(hx::effEditIdle);
         },
         1},
        {"effEditClose during a drag",
         [&]() {
             link.command("begin 5");
             link.command("begin 0");
             dispatch(hx::effEditIdle);
             dispatch(hx::effEditClose);
         },
         2},
        {"the editor stopped during a drag, then closed",
         [&]() {
             link.command("begin 5");
             dispatch(hx::effEditIdle);
             killNow(SIGSTOP);
             dispatch(hx::effEditClose);
         },
         1},
        {"begin and a value, then the editor exits",
         [&]() {
             link.command("begin 5");
             link.command("set 5 0.75");
             link.command("exit");
             ASSERT_TRUE(ProcessCensus::waitUntilEnded(link.hello().pid));
             dispatch(hx::effEditIdle);
         },
         1},
    };
    // The editor open again, in a new process where the row ended the last.
    auto openAgain = [this]() {
        if (bridge()->getEditorProcessId() < 0) {
            ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
            ASSERT_TRUE(link.accept());
        } else if (!bridge()->isOpen()) {
            ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
        }
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        openAgain();
        if (HasFatalFailure()) {
            return;
        }
        host.clear();
        ::testing::internal::CaptureStderr();
        row.run();
        ::testing::internal::GetCapturedStderr();
        expectBalancedGestures(host.calls, row.label);
        EXPECT_EQ(host.countOf(hx::audioMasterBeginEdit), row.gestures);
        for (int id : {0, 5}) {
            EXPECT_FALSE(plugin->isEditorGestureOpen(id));
        }

        // And the next drag is heard whole.
        openAgain();
        if (HasFatalFailure()) {
            return;
        }
        host.clear();
        link.command("edit 5 0.5");
        dispatch(hx::effEditIdle);
        ASSERT_EQ(host.calls.size(), 3u);
        EXPECT_EQ(host.calls[0].opcode, hx::audioMasterBeginEdit);
        EXPECT_EQ(host.calls[1].opcode, hx::audioMasterAutomate);
        EXPECT_EQ(host.calls[2].opcode, hx::audioMasterEndEdit);
    }
}

// An editor that opens a gesture on every parameter, five times over, and
// never ends one: the host hears one begin each, and nothing at all once it
// has begun to close the effect (a host may hold a lock of its own around
// effClose that its callbacks take).
TEST_F(VstPluginEditorProcessTest, NoHostCallAfterEffCloseBegan)
{
    openEditor();
    host.clear();
    int begun = 0;
    for (int round = 0; round < 5; ++round) {
        for (int id = 0; id < kParameters; ++id) {
            if (!graph->getParameter(id)->isHostSettable()) {
                continue;
            }
            link.command("begin " + std::to_string(id));
            begun += round == 0 ? 1 : 0;
            if (id % 64 == 0) {
                for (int i = 0; i < 4; ++i) {
                    dispatch(hx::effEditIdle);
                }
            }
        }
    }
    for (int i = 0; i < 50; ++i) {
        dispatch(hx::effEditIdle);
    }
    EXPECT_EQ(host.countOf(hx::audioMasterBeginEdit), begun);
    std::size_t const before = host.calls.size();
    closeEffect();
    EXPECT_EQ(host.calls.size(), before) << "the first call after effClose began: opcode "
                                         << (host.calls.size() > before ? host.calls[before].opcode : -1);
}

// Values for one parameter coalesce within one call: 200 of them are one
// automate, with the last value; a begin or end between values keeps both
// sides.
TEST_F(VstPluginEditorProcessTest, ValuesForOneParameterCoalesceWithinOneCall)
{
    openEditor();
    host.clear();
    std::string const sent = link.command("flood 5 200");
    ASSERT_EQ(sent.rfind("ok ", 0), 0u);
    int const count = std::stoi(sent.substr(3));
    ASSERT_GT(count, 20) << "the socket took too few";
    dispatch(hx::effEditIdle);
    ASSERT_EQ(host.countOf(hx::audioMasterAutomate), 1);
    float const last = static_cast<float>((count - 1) % 11) / 10.0f;
    EXPECT_FLOAT_EQ(host.calls.back().opt, last);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 5), last);
    EXPECT_EQ(link.state().applied, static_cast<unsigned long>(count) + 1) << "every one counts as applied";

    host.clear();
    link.command("set 5 0.1");
    link.command("set 5 0.2");
    link.command("begin 5");
    link.command("set 5 0.3");
    link.command("set 5 0.4");
    link.command("end 5");
    link.command("set 5 0.6");
    dispatch(hx::effEditIdle);
    std::vector<std::pair<int32_t, float>> heard;
    for (FakeHost::Call const& call : host.calls) {
        heard.emplace_back(call.opcode, call.opcode == hx::audioMasterAutomate ? call.opt : 0.0f);
    }
    std::vector<std::pair<int32_t, float>> const expected = {{hx::audioMasterAutomate, 0.2f},
                                                             {hx::audioMasterBeginEdit, 0.0f},
                                                             {hx::audioMasterAutomate, 0.4f},
                                                             {hx::audioMasterEndEdit, 0.0f},
                                                             {hx::audioMasterAutomate, 0.6f}};
    EXPECT_EQ(heard, expected);
}

// A host whose automate callback takes a millisecond: one idle applies only
// what fits in its budget, and the next idles go on where it stopped, until
// every value has arrived.
TEST_F(VstPluginEditorProcessTest, AnIdleAppliesTheEditorsRecordsWithinItsBudget)
{
    openEditor();
    int const count = sweepIntoASlowHost();
    ASSERT_GT(count, 40) << "the socket took too few";
    int const budgetCalls = callsWithinTheBudget();
    dispatch(hx::effEditIdle);
    int const first = host.countOf(hx::audioMasterAutomate);
    EXPECT_GE(first, 1);
    EXPECT_LE(first, budgetCalls) << "the budget is time, not a count of calls";
    int idles = 1;
    while (host.countOf(hx::audioMasterAutomate) < count && idles < 10 * count) {
        int const before = host.countOf(hx::audioMasterAutomate);
        dispatch(hx::effEditIdle);
        EXPECT_LE(host.countOf(hx::audioMasterAutomate) - before, budgetCalls);
        ++idles;
    }
    host.onCall = nullptr;
    EXPECT_EQ(host.countOf(hx::audioMasterAutomate), count) << "nothing lost between idles";
    EXPECT_EQ(plain(24 + count - 1), plain(24));
}

// A flood at the close is bounded the same way: the close applies what its
// budget allows, drops the rest with one line, and still hears the
// editor's answer, so the editor lives on.
TEST_F(VstPluginEditorProcessTest, AFloodAtTheCloseIsAppliedWithinTheBudgetAndTheRestDropped)
{
    openEditor();
    pid_t const editor = link.hello().pid;
    int const count = sweepIntoASlowHost();
    ASSERT_GT(count, 40) << "the socket took too few";
    ::testing::internal::CaptureStderr();
    dispatch(hx::effEditClose);
    std::string const said = ::testing::internal::GetCapturedStderr();
    host.onCall = nullptr;
    int const applied = host.countOf(hx::audioMasterAutomate);
    EXPECT_LE(applied, callsWithinTheBudget());
    EXPECT_EQ(said, "Swivelo: " + std::to_string(count - applied) +
                        " edits from the editor came too late for the close and were dropped.\n");
    EXPECT_EQ(bridge()->getEditorProcessId(), editor) << "it answered, and stays";
    EXPECT_EQ(link.state().applied, static_cast<unsigned long>(count) + 1) << "its mirror goes back to the effect";
}

// A close while the editor is still starting (no Ready yet) does not wait
// for it: the editor reads the Close before it shows anything. An answer
// to an earlier Close does not stand for the one a later close waits for.
TEST_F(VstPluginEditorProcessTest, ACloseWaitsOnlyForAStartedEditorAndOnlyForItsOwnAnswer)
{
    ScopedVariable manual("SWIVELO_FAKE_EDITOR_READY", "manual");
    openEditor();
    pid_t const editor = link.hello().pid;
    EXPECT_EQ(link.command("answer-close 0"), "ok");
    ::testing::internal::CaptureStderr();
    dispatch(hx::effEditClose);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "not ended for a missing answer";
    EXPECT_EQ(link.nextEvent(), "close 2");
    EXPECT_EQ(bridge()->getEditorProcessId(), editor);

    EXPECT_EQ(link.command("ready"), "ok 1");
    EXPECT_EQ(link.command("closed 2"), "ok 2") << "a late answer to the first close";
    ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kOtherWindow)), 1);
    EXPECT_EQ(link.nextEvent(), "open " + std::to_string(kOtherWindow) + " 3");
    ::testing::internal::CaptureStderr();
    dispatch(hx::effEditClose);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Swivelo: the editor did not leave the host's window in time; it was ended.\n");
    EXPECT_EQ(bridge()->getEditorProcessId(), -1);
    EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor));
}

// effClose from inside the automate call that effEditClose makes: the
// close leaves at once, without applying more or calling the host again,
// and the effect goes once the host's calls have returned, having seen the
// editor answer its Close (no line, the editor not ended for it).
TEST_F(VstPluginEditorProcessTest, EffCloseInsideTheAutomateCallOfAnEditorCloseLeavesAtOnce)
{
    openEditor();
    host.clear();
    hx::AEffect* const closing = effect;
    host.onCall = [closing](FakeHost::Call const& call) {
        if (call.opcode == hx::audioMasterAutomate) {
            closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f);
        }
    };
    link.command("begin 5");
    link.command("set 5 0.5");
    ::testing::internal::CaptureStderr();
    closing->dispatcher(closing, hx::effEditClose, 0, 0, nullptr, 0.0f);
    std::string const said = ::testing::internal::GetCapturedStderr();
    effect = nullptr;
    plugin = nullptr;
    host.onCall = nullptr;
    EXPECT_EQ(said, "");
    EXPECT_EQ(CountingPlugin::s_destroyed.load(), 1);
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back().opcode, hx::audioMasterAutomate) << "nothing after the close";
    EXPECT_EQ(host.countOf(hx::audioMasterEndEdit), 0);
}

// Standard error stays bounded whatever the editor sends, and a line never
// blocks the host: with standard error a full pipe nobody reads, the idle
// still returns.
TEST_F(VstPluginEditorProcessTest, StandardErrorStaysBoundedAndNeverBlocks)
{
    openEditor();
    std::string const wrongType = "09000000010000000500000000000000";
    ::testing::internal::CaptureStderr();
    int flooded = 0;
    for (int round = 0; round < 20; ++round) {
        std::string const sent = link.command("floodraw " + wrongType + " 100");
        flooded += std::stoi(sent.substr(3));
        for (int i = 0; i < 5; ++i) {
            dispatch(hx::effEditIdle);
        }
    }
    dispatch(hx::effEditClose);
    std::vector<std::string> const said = lines(::testing::internal::GetCapturedStderr());
    ASSERT_GT(flooded, 1000);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "Swivelo: a message from the editor was dropped: unknown message type.");
    EXPECT_EQ(said[1], "Swivelo: " + std::to_string(flooded - 1) +
                           " more messages from the editor were dropped for the same reasons.");

    // A pipe nobody reads, full, with blocking writes.
    int const savedError = dup(STDERR_FILENO);
    int full[2];
    ASSERT_EQ(pipe2(full, O_NONBLOCK), 0);
    std::vector<char> chunk(4096, 'x');
    while (write(full[1], chunk.data(), chunk.size()) > 0) {}
    fcntl(full[1], F_SETFL, fcntl(full[1], F_GETFL) & ~O_NONBLOCK);
    dup2(full[1], STDERR_FILENO);
    ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
    link.command("raw 02000000010000007002000000000000"); // id 624
    std::future<void> idled = std::async(std::launch::async, [this]() { dispatch(hx::effEditIdle); });
    bool const returned = idled.wait_for(kBound) == std::future_status::ready;
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    close(full[0]);
    close(full[1]);
    if (!returned) {
        ADD_FAILURE() << "the idle blocked on a full standard error";
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

// An editor that ends while it is closed leaves no zombie in the host, even
// though the host makes no further call; the next open starts another.
TEST_F(VstPluginEditorProcessTest, AnEditorEndingWhileClosedLeavesNoZombie)
{
    openEditor();
    pid_t const editor = link.hello().pid;
    dispatch(hx::effEditClose);
    link.command("exit");
    ASSERT_TRUE(ProcessCensus::waitUntilEnded(editor));
    EXPECT_TRUE(ProcessCensus::children().empty());
    ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
    ASSERT_TRUE(link.accept());
    EXPECT_NE(link.hello().pid, editor);
}

// An editor that ends before it said it has started (it could not show
// itself) is noticed at the next host call, with one line, and comes back
// by itself at the next idle in a new process, in the same host window.
TEST_F(VstPluginEditorProcessTest, AnEditorEndingBeforeItStartedIsNoticedWithOneLine)
{
    ScopedVariable manual("SWIVELO_FAKE_EDITOR_READY", "manual");
    openEditor();
    pid_t const editor = link.hello().pid;
    link.command("exit");
    ASSERT_TRUE(ProcessCensus::waitUntilEnded(editor));
    ::testing::internal::CaptureStderr();
    dispatch(hx::effEditIdle);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Swivelo: the editor ended before it showed its window.\n");
    EXPECT_TRUE(bridge()->isOpen());
    EXPECT_EQ(bridge()->getEditorProcessId(), -1);
    dispatch(hx::effEditIdle);
    ASSERT_TRUE(link.accept());
    EXPECT_NE(link.hello().pid, editor);
    EXPECT_EQ(link.nextEvent(), "open " + std::to_string(kWindow) + " 1");
}

// An editor that crashes at every start, shown in a host that only idles:
// the effect restarts it a bounded number of times, backing off, and then
// stops with one line; no idle waits for a restart. A new open by the host
// tries again.
TEST_F(VstPluginEditorProcessTest, AnEditorCrashingAtEveryStartIsRestartedABoundedNumberOfTimes)
{
    ScratchFolder folder("crashing-editor");
    std::string const starts = (folder.path() / "starts").string();
    ScopedVariable crash("SWIVELO_FAKE_EDITOR_CRASH_LOG", starts.c_str());
    auto countStarts = [&starts]() {
        std::ifstream log(starts);
        return static_cast<int>(
            std::count(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>(), '\n'));
    };
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
    // Longer than every back-off together (0.25 + 0.5 + 1 + 2 s), idled as a
    // host idles (every 10 ms).
    std::chrono::steady_clock::duration longest{};
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (std::chrono::steady_clock::now() < until) {
        auto const before = std::chrono::steady_clock::now();
        dispatch(hx::effEditIdle);
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> const said = lines(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(countStarts(), 1 + hx::VstEditor::MAX_RESTARTS) << "the open's start and the restarts";
    EXPECT_EQ(bridge()->getRestartAttempts(), hx::VstEditor::MAX_RESTARTS);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "Swivelo: the editor ended " + std::to_string(hx::VstEditor::MAX_RESTARTS) +
                               " times in a row; it stays closed until the host opens it again.");
    // A start is the creation of a process, a few milliseconds; the host's
    // idle never waits for more.
    EXPECT_LT(longest, std::chrono::milliseconds(100));
    EXPECT_TRUE(ProcessCensus::children().empty()) << "no zombie of the host's";

    dispatch(hx::effEditClose);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
    ::testing::internal::GetCapturedStderr();
    // The new process writes its line as it starts.
    for (int i = 0; i < 200 && countStarts() < 2 + hx::VstEditor::MAX_RESTARTS; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(countStarts(), 2 + hx::VstEditor::MAX_RESTARTS) << "the host's open tries again";
    expectWorking();
}

// An editor that refuses the host's window (it no longer exists) is not
// brought back there when its process ends: one line, and no restart until
// the host opens it again.
TEST_F(VstPluginEditorProcessTest, AnEditorWhoseWindowWasRefusedIsNotBroughtBackThere)
{
    ScopedVariable refuse("SWIVELO_FAKE_EDITOR_REFUSE_OPEN", "1");
    openEditor();
    ::testing::internal::CaptureStderr();
    // The refusal is read at an idle.
    for (int i = 0; i < 10; ++i) {
        dispatch(hx::effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_t const editor = link.hello().pid;
    EXPECT_EQ(link.command("exit"), "ok");
    ASSERT_TRUE(ProcessCensus::waitUntilEnded(editor));
    for (int i = 0; i < 20; ++i) {
        dispatch(hx::effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> const said = lines(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Swivelo: the host's window for the editor no longer exists; the editor is not shown there.");
    EXPECT_EQ(bridge()->getEditorProcessId(), -1);
    EXPECT_EQ(bridge()->getRestartAttempts(), 0) << "no restart into a window that is gone";
    EXPECT_TRUE(bridge()->isOpen()) << "the host has not closed it";

    dispatch(hx::effEditClose);
    ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, window(kOtherWindow)), 1);
    ASSERT_TRUE(link.accept()) << "the host's open tries again";
}

// effClose on a worker that holds a lock of the host's, which the host's
// edit callbacks take too, during a knob drag: the close calls nothing of
// the host, so it returns. Bounded: the callback only tries the lock.
TEST_F(VstPluginEditorProcessTest, EffCloseOnAWorkerHoldingTheHostsLockReturns)
{
    openEditor();
    EXPECT_EQ(link.command("begin 5"), "ok 2");
    EXPECT_EQ(link.command("set 5 0.5"), "ok 3");
    dispatch(hx::effEditIdle);
    ASSERT_EQ(host.countOf(hx::audioMasterBeginEdit), 1) << "the drag is under way";
    std::timed_mutex hostLock;
    std::atomic<int> stuck(0);
    host.onCall = [&](FakeHost::Call const&) {
        // The worker holds it: a callback on the worker itself would wait
        // on itself forever.
        if (!hostLock.try_lock_for(std::chrono::seconds(2))) {
            ++stuck;
            return;
        }
        hostLock.unlock();
    };
    std::size_t const before = host.calls.size();
    hx::AEffect* const closing = effect;
    effect = nullptr;
    plugin = nullptr;
    std::future<void> closed = std::async(std::launch::async, [&]() {
        std::lock_guard<std::timed_mutex> const hold(hostLock);
        closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f);
    });
    ASSERT_EQ(closed.wait_for(kBound), std::future_status::ready);
    host.onCall = nullptr;
    EXPECT_EQ(stuck.load(), 0);
    EXPECT_EQ(host.calls.size(), before) << "no host call from inside effClose";
    EXPECT_EQ(CountingPlugin::s_destroyed.load(), 1);
}

// An idle running while another thread closes the effect: once the close
// has begun the idle applies nothing more and begins nothing, and the
// gesture it began itself ends before it returns, on its own thread; the
// effect goes once the idle has returned.
TEST_F(VstPluginEditorProcessTest, AnIdleOverlappingAnotherThreadsCloseEndsOnlyTheGestureItBegan)
{
    openEditor();
    EXPECT_EQ(link.command("begin 4"), "ok 2");
    dispatch(hx::effEditIdle);
    host.clear();
    EXPECT_EQ(link.command("begin 5"), "ok 3");
    EXPECT_EQ(link.command("set 5 0.5"), "ok 4");
    EXPECT_EQ(link.command("begin 6"), "ok 5");
    hx::AEffect* const closing = effect;
    std::thread::id const idler = std::this_thread::get_id();
    host.onCall = [&](FakeHost::Call const& call) {
        if (call.opcode == hx::audioMasterBeginEdit && call.index == 5) {
            closeOnAnotherThread(closing);
            EXPECT_EQ(CountingPlugin::s_destroyed.load(), 0) << "taken down under the idle's feet";
        }
    };
    closing->dispatcher(closing, hx::effEditIdle, 0, 0, nullptr, 0.0f);
    effect = nullptr;
    plugin = nullptr;
    host.onCall = nullptr;
    EXPECT_EQ(CountingPlugin::s_destroyed.load(), 1);
    // The gesture of 4, begun before, is not this idle's.
    expectOnlyTheGestureOf(5, idler);
}

// A host that closes the effect from inside its time query, which the
// effect makes at the start of processReplacing: the effect goes on the
// processing thread as the call returns, and waits for nothing there, with
// the editor shown and answering late or shown and not answering. (The last
// instance's end ends the process, which takes its window along.)
TEST_F(VstPluginEditorProcessTest, EffCloseInsideTheTimeQueryReturnsFromProcessingAtOnce)
{
    // Within the close's bound, so that a teardown that waited for the
    // answer would get it, and take this long.
    constexpr int kAnswerAfterMs = 400;
    for (bool const answering : {true, false}) {
        SCOPED_TRACE(answering ? "answering late" : "not answering");
        if (effect == nullptr) {
            make(SWIVELO_FAKE_EDITOR);
        }
        openEditor();
        EXPECT_EQ(link.command(answering ? "answer-close-after " + std::to_string(kAnswerAfterMs) : "answer-close 0"),
                  "ok");
        process(1);
        pid_t const editor = link.hello().pid;
        hx::AEffect* const closing = effect;
        bool asked = false;
        host.onTimeQuery = [&]() {
            if (!asked) {
                asked = true;
                closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f);
            }
        };
        int const destroyedBefore = CountingPlugin::s_destroyed.load();
        std::vector<float> l(512, 0.25f), r = l;
        float* io[2] = {l.data(), r.data()};
        auto const before = std::chrono::steady_clock::now();
        closing->processReplacing(closing, io, io, 512);
        auto const took = std::chrono::steady_clock::now() - before;
        host.onTimeQuery = nullptr;
        effect = nullptr;
        plugin = nullptr;
        EXPECT_EQ(CountingPlugin::s_destroyed.load(), destroyedBefore + 1) << "taken down as the call returned";
        // Processing and the teardown take milliseconds; a wait for the
        // editor would take its late answer's 400 ms, or the close's own
        // bound of 500 ms for one that does not answer.
        EXPECT_LT(took, std::chrono::milliseconds(100))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor));
        EXPECT_TRUE(ProcessCensus::children().empty());
    }
}

// Malformed records flooding in from four threads of the editor, faster
// than any reader takes them: every idle and the close stay within their
// budgets, counting the refused records too, and the one line per reason
// still holds.
TEST_F(VstPluginEditorProcessTest, AFloodOfRefusedRecordsKeepsEveryIdleAndCloseWithinBudget)
{
    openEditor();
    std::string const wrongType = "09000000010000000500000000000000";
    ::testing::internal::CaptureStderr();
    // A little longer than the idles: the close comes while it still runs.
    EXPECT_EQ(link.command("floodthreads " + wrongType + " 4 1100"), "ok");
    std::vector<double> idleMs;
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (std::chrono::steady_clock::now() < until) {
        auto const before = std::chrono::steady_clock::now();
        dispatch(hx::effEditIdle);
        idleMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        // As a host idles: the flood fills the socket again in between.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto const before = std::chrono::steady_clock::now();
    dispatch(hx::effEditClose);
    auto const closing = std::chrono::steady_clock::now() - before;
    std::vector<std::string> const said = lines(::testing::internal::GetCapturedStderr());
    // Every idle meets a full socket. Read within the budget, it ends after
    // 4 ms; read until the socket is empty, it ends only once the reader
    // catches up with the writers, mostly hundreds of milliseconds later, so
    // that the idles spend nearly all of the second past their budget. A
    // busy machine's preemptions stretch a few bounded idles, by less than
    // 100 ms together even with three busy threads to a core. (On such a
    // machine the writers, which give way, may fall behind, and an unbounded
    // reader pass.)
    double const budgetMs = std::chrono::duration<double, std::milli>(hx::VstEditor::APPLY_BUDGET).count();
    double pastBudgetMs = 0.0;
    for (double const ms : idleMs) {
        pastBudgetMs += std::max(0.0, ms - budgetMs);
    }
    std::sort(idleMs.begin(), idleMs.end());
    EXPECT_LT(pastBudgetMs, 250.0) << idleMs.size() << " idles, the median " << std::lround(idleMs[idleMs.size() / 2])
                                   << " ms, the longest " << std::lround(idleMs.back()) << " ms";
    EXPECT_LT(closing, hx::VstEditor::CLOSE_TIMEOUT) << "the answer is found behind the flood";
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], "Swivelo: a message from the editor was dropped: unknown message type.");
    EXPECT_EQ(link.command("state").rfind("state ", 0), 0u) << "the editor lives";
}

// Gestures once another thread has begun to close the effect, inside the
// host's callback for an idle's begin of 4: a begin of 5 then applied is
// one the host never hears, so it opens nothing and no end of it follows;
// the idle ends the gesture of 4, which the host heard begin.
TEST_F(VstPluginEditorProcessTest, ABeginTheHostDidNotHearOpensNoGestureAndGetsNoEnd)
{
    openEditor();
    EXPECT_EQ(link.command("begin 4"), "ok 2");
    hx::AEffect* const closing = effect;
    hx::VstPlugin* const inside = plugin;
    hx::VstPlugin::EditResult unheard = hx::VstPlugin::EditResult::kApplied;
    host.onCall = [&](FakeHost::Call const& call) {
        if (call.opcode != hx::audioMasterBeginEdit || call.index != 4) {
            return;
        }
        closeOnAnotherThread(closing);
        unheard = inside->applyEditorMessage(hx::EditorMessage::beginEdit(9, 5));
        EXPECT_FALSE(inside->isEditorGestureOpen(5));
        inside->endGesturesBegunWhileClosing({5});
    };
    dispatch(hx::effEditIdle);
    effect = nullptr;
    plugin = nullptr;
    host.onCall = nullptr;
    EXPECT_EQ(unheard, hx::VstPlugin::EditResult::kNotHeard);
    EXPECT_EQ(CountingPlugin::s_destroyed.load(), 1);
    std::vector<std::pair<int, int>> heard;
    for (FakeHost::Call const& call : host.calls) {
        if (call.opcode == hx::audioMasterBeginEdit || call.opcode == hx::audioMasterEndEdit) {
            heard.emplace_back(call.opcode, call.index);
        }
    }
    std::vector<std::pair<int, int>> const expected = {{hx::audioMasterBeginEdit, 4}, {hx::audioMasterEndEdit, 4}};
    EXPECT_EQ(heard, expected);
}

// A begin that the close's own pump applies, while another thread begins to
// close the effect from inside the host's callback for it: the close ends
// that gesture before it returns, on its own thread.
TEST_F(VstPluginEditorProcessTest, AGestureBegunInsideTheEditorsCloseEndsWhenTheEffectClosesMeanwhile)
{
    openEditor();
    EXPECT_EQ(link.command("ready"), "ok 2");
    dispatch(hx::effEditIdle);
    EXPECT_EQ(link.command("begin 5"), "ok 3");
    hx::AEffect* const closing = effect;
    host.clear();
    host.onCall = [&](FakeHost::Call const& call) {
        if (call.opcode == hx::audioMasterBeginEdit && call.index == 5) {
            closeOnAnotherThread(closing);
        }
    };
    std::thread::id const closer = std::this_thread::get_id();
    dispatch(hx::effEditClose);
    effect = nullptr;
    plugin = nullptr;
    host.onCall = nullptr;
    EXPECT_EQ(CountingPlugin::s_destroyed.load(), 1);
    expectOnlyTheGestureOf(5, closer);
}

// Where the kernel cannot refuse descriptors, records that carry them are
// refused one by one as they are read, and count against the idle's budget
// as every other record does: an edit behind a hundred of them is applied
// in the same idle. (Skipped in batches as if nothing were waiting, they
// left it for the next idle.)
TEST_F(VstPluginEditorProcessTest, RecordsRefusedForTheirDescriptorsAreReadWithinTheBudgetLikeOthers)
{
    if (!hx::ChannelSocket::passRightsSwitchedOff()) {
        GTEST_SKIP() << "the kernel refuses descriptors here; runs with "
                     << hx::ChannelSocket::WITHOUT_PASSRIGHTS_VARIABLE << "=1";
    }
    openEditor();
    dispatch(hx::effEditIdle);
    std::string const setValue = "03000000010000000500000000000000";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(link.command("rawfds " + setValue + " 100 2"), "ok 100");
    EXPECT_EQ(link.command("set 5 0.25"), "ok 2");
    ASSERT_NE(plain(5), 0.25f);
    dispatch(hx::effEditIdle);
    std::vector<std::string> const said = lines(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(plain(5), 0.25f);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], "Swivelo: a message from the editor was dropped: it carried descriptors.");
    EXPECT_EQ(link.command("state").rfind("state ", 0), 0u) << "the editor lives";
}
} // namespace
