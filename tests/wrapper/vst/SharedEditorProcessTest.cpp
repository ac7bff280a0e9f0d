// The module's one editor process, seen from two instances in one host (the
// fake editor standing in for it): each instance's editor is a session of
// its own in the same process; one instance's edits, close or end leave the
// other's alone; a failure of the process closes both, and both come back
// in a new one by themselves; the last instance closed leaves no process.

#include "wrapper/vst/SharedEditorProcess.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/FakeEditorLink.h"
#include "support/FakeHost.h"
#include "support/ProcessCensus.h"
#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/vst/VstEditor.h"
#include "wrapper/vst/VstPlugin.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using hxtest::FakeEditorLink;
using hxtest::FakeHost;
using hxtest::ProcessCensus;

constexpr std::uintptr_t kWindows[] = {0x1234, 0x5678};

class SharedEditorProcessTest : public ::testing::Test
{
protected:
    struct Instance
    {
        hx::Plugin* graph = nullptr;
        hx::VstPlugin* plugin = nullptr;
        hx::AEffect* effect = nullptr;

        intptr_t dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr)
        {
            return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
        }
        long editorPid() { return static_cast<hx::VstEditor*>(plugin->getEditor())->getEditorProcessId(); }
        float plain(int id) { return graph->getParameter(id)->getPort()->getValue(); }
    };

    void SetUp() override
    {
        for (Instance& instance : instances) {
            hx::Globals* const globals = new hx::Globals();
            instance.graph = new hx::Plugin(globals);
            instance.plugin = new hx::VstPlugin(globals, instance.graph, FakeHost::callback(), SWIVELO_FAKE_EDITOR);
            instance.effect = instance.plugin->getAeffect();
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i) {
            closeEffect(i);
        }
    }
    void closeEffect(int i)
    {
        if (instances[i].effect != nullptr) {
            hx::AEffect* const closing = instances[i].effect;
            instances[i] = Instance();
            closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f);
        }
    }

    // effEditOpen of instance i, its session's hello and its Open record.
    void openEditor(int i, std::uint32_t sequence = 1)
    {
        ASSERT_EQ(instances[i].dispatch(hx::effEditOpen, 0, reinterpret_cast<void*>(kWindows[i])), 1);
        expectSession(i, sequence);
    }
    // A new session of instance i, shown in its host window by the Open
    // numbered `sequence`.
    void expectSession(int i, std::uint32_t sequence = 1)
    {
        ASSERT_TRUE(links[i]->accept()) << "no session of instance " << i << " came";
        EXPECT_EQ(links[i]->nextEvent(), "open " + std::to_string(kWindows[i]) + " " + std::to_string(sequence));
    }
    // A, gone without waiting, told its editor to leave and ended its
    // session; B's editor lives on in the same process.
    void expectAToldToLeaveAndBLivingOn(pid_t editor)
    {
        EXPECT_EQ(first.nextEvent(), "close 2");
        EXPECT_EQ(first.nextEvent(), "eof");
        EXPECT_EQ(second.command("edit 5 0.5"), "ok 4");
        idleBoth();
        EXPECT_EQ(instances[1].plain(5), 0.5f);
        EXPECT_EQ(instances[1].editorPid(), editor);
    }
    void idleBoth()
    {
        for (Instance& instance : instances) {
            if (instance.effect != nullptr) {
                instance.dispatch(hx::effEditIdle);
            }
        }
    }

    FakeHost host;
    FakeEditorLink first;
    FakeEditorLink second{first};
    std::array<FakeEditorLink*, 2> links{{&first, &second}};
    std::array<Instance, 2> instances;
};

// Two editors, one process, two channels: a drag in B's editor reaches only
// B's parameter, and the host hears its begin, automate and end from B; A's
// editor closes and B's lives on.
TEST_F(SharedEditorProcessTest, TwoInstancesShareOneProcessEachWithItsOwnChannel)
{
    openEditor(0);
    openEditor(1);
    EXPECT_EQ(first.hello().pid, second.hello().pid);
    EXPECT_EQ(first.hello().session, 1);
    EXPECT_EQ(second.hello().session, 2);
    EXPECT_EQ(instances[0].editorPid(), first.hello().pid);
    EXPECT_EQ(instances[1].editorPid(), first.hello().pid);
    EXPECT_TRUE(first.hello().stateValid && second.hello().stateValid);

    float const before = instances[0].plain(5);
    host.clear();
    EXPECT_EQ(second.command("edit 5 0.5"), "ok 4") << "B's editor numbers its own records";
    idleBoth();
    EXPECT_EQ(instances[1].plain(5), 0.5f);
    EXPECT_EQ(instances[0].plain(5), before);
    int gestures = 0;
    for (FakeHost::Call const& call : host.calls) {
        if (call.opcode == hx::audioMasterBeginEdit || call.opcode == hx::audioMasterAutomate ||
            call.opcode == hx::audioMasterEndEdit) {
            EXPECT_EQ(call.effect, instances[1].effect) << "opcode " << call.opcode;
            ++gestures;
        }
    }
    EXPECT_EQ(gestures, 3);
    EXPECT_EQ(second.state().applied, 4u);
    EXPECT_EQ(first.state().applied, 0u) << "A's shared state is its own";

    instances[0].dispatch(hx::effEditClose);
    EXPECT_EQ(first.nextEvent(), "close 2");
    EXPECT_EQ(second.command("edit 5 0.25"), "ok 7");
    idleBoth();
    EXPECT_EQ(instances[1].plain(5), 0.25f);
    EXPECT_EQ(instances[1].editorPid(), first.hello().pid);
    EXPECT_TRUE(ProcessCensus::children().empty()) << "the editor is no child of the host's";
}

// The process ends under both editors: each instance notices at its idle,
// B's open gesture ends, and at their next idle both come back by
// themselves in one new process, in the host windows they were given and
// with no new open (a host may never open again), each session numbering
// from 1 again.
TEST_F(SharedEditorProcessTest, KillingTheProcessBringsBothBackInANewOneWithoutAnOpen)
{
    openEditor(0);
    openEditor(1);
    pid_t const killed = first.hello().pid;
    EXPECT_EQ(second.command("begin 5"), "ok 2");
    idleBoth();
    host.clear();
    first.command("exit");
    ASSERT_TRUE(ProcessCensus::waitUntilEnded(killed));
    ::testing::internal::CaptureStderr();
    idleBoth();
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "") << "a started editor's end is no news";
    EXPECT_TRUE(instances[0].plugin->getEditor()->isOpen()) << "the host still shows it";
    EXPECT_TRUE(instances[1].plugin->getEditor()->isOpen());
    EXPECT_EQ(instances[0].editorPid(), -1);
    ASSERT_EQ(host.countOf(hx::audioMasterEndEdit), 1);
    EXPECT_EQ(host.callsWith(hx::audioMasterEndEdit).front().effect, instances[1].effect);

    idleBoth();
    expectSession(0);
    expectSession(1);
    EXPECT_NE(first.hello().pid, killed);
    EXPECT_EQ(first.hello().pid, second.hello().pid);
    EXPECT_EQ(first.hello().session, 1);
    EXPECT_EQ(second.hello().session, 2);
    EXPECT_EQ(instances[1].editorPid(), second.hello().pid);
    EXPECT_EQ(second.command("edit 5 0.5"), "ok 4") << "the new editor serves B";
    idleBoth();
    EXPECT_EQ(instances[1].plain(5), 0.5f);
    EXPECT_TRUE(ProcessCensus::children().empty()) << "no zombie of the host's";
}

// effClose of A with its editor open: A's editor leaves the host's window
// first (its Close answered) and its session ends; B's editor lives on in
// the same process, and B's close leaves no process at all.
TEST_F(SharedEditorProcessTest, AnInstanceClosedWhileAnothersEditorIsOpen)
{
    openEditor(0);
    openEditor(1);
    pid_t const editor = first.hello().pid;
    ::testing::internal::CaptureStderr();
    closeEffect(0);
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    EXPECT_EQ(first.nextEvent(), "close 2") << "A's editor is asked to leave the host's window";
    EXPECT_EQ(first.nextEvent(), "eof");
    EXPECT_EQ(second.command("edit 5 0.5"), "ok 4");
    idleBoth();
    EXPECT_EQ(instances[1].plain(5), 0.5f);
    EXPECT_EQ(instances[1].editorPid(), editor);

    closeEffect(1);
    EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor)) << "the last instance closed leaves no process";
    EXPECT_TRUE(ProcessCensus::children().empty());
}

// An editor that does not leave the host's window when its effect closes is
// ended with one line, and the other instance's editor with it; the other
// one comes back by itself in a new process.
TEST_F(SharedEditorProcessTest, AnEditorThatDoesNotLeaveAtEffCloseEndsTheProcess)
{
    openEditor(0);
    openEditor(1);
    pid_t const editor = first.hello().pid;
    EXPECT_EQ(first.command("answer-close 0"), "ok");
    ::testing::internal::CaptureStderr();
    closeEffect(0);
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Swivelo: the editor did not leave the host's window in time; it was ended.\n");
    EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor));
    EXPECT_EQ(second.nextEvent(), "");
    idleBoth();
    idleBoth();
    expectSession(1);
    EXPECT_NE(second.hello().pid, editor);
}

// The process refuses one instance's editor before it says Ready: that
// instance notices at its idle, with one line, and comes back by itself,
// attached again to the same process, the other's editor untouched.
TEST_F(SharedEditorProcessTest, ARefusedEditorIsAttachedAgainToTheSameProcess)
{
    setenv("SWIVELO_FAKE_EDITOR_READY", "manual", 1);
    openEditor(0);
    openEditor(1);
    unsetenv("SWIVELO_FAKE_EDITOR_READY");
    pid_t const editor = first.hello().pid;
    EXPECT_EQ(second.command("ready"), "ok 1");
    EXPECT_EQ(first.command("drop"), "ok");
    // The reply comes before the socket's end: idled until it shows.
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 1000 && instances[0].editorPid() != -1; ++i) {
        idleBoth();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Swivelo: the editor ended before it showed its window.\n");
    EXPECT_EQ(instances[1].editorPid(), editor);
    idleBoth();
    expectSession(0);
    EXPECT_EQ(first.hello().pid, editor);
    EXPECT_EQ(first.hello().session, 3);
    EXPECT_EQ(second.command("edit 5 0.5"), "ok 4");
    idleBoth();
    EXPECT_EQ(instances[1].plain(5), 0.5f);
}

// A host that closes A from inside its time query during A's processing:
// A goes on the processing thread without waiting, its editor told to
// leave the host's window and its session ended; B's editor lives on in
// the same process.
TEST_F(SharedEditorProcessTest, AnInstanceClosedInsideItsProcessingTellsItsEditorToLeaveAndWaitsForNothing)
{
    openEditor(0);
    openEditor(1);
    pid_t const editor = first.hello().pid;
    EXPECT_EQ(first.command("answer-close 0"), "ok") << "an editor that would keep a waiting close 500 ms";
    hx::AEffect* const closing = instances[0].effect;
    instances[0] = Instance();
    bool asked = false;
    host.onTimeQuery = [&]() {
        if (!asked) {
            asked = true;
            closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f);
        }
    };
    std::vector<float> l(512, 0.25f), r = l;
    float* io[2] = {l.data(), r.data()};
    auto const before = std::chrono::steady_clock::now();
    closing->processReplacing(closing, io, io, 512);
    auto const took = std::chrono::steady_clock::now() - before;
    host.onTimeQuery = nullptr;
    EXPECT_LT(took, std::chrono::milliseconds(100));
    expectAToldToLeaveAndBLivingOn(editor);
}

// A host that closes A on another thread while A's processing thread is in
// a call other than processing (a resume, which asks the host for MIDI):
// A goes as that call returns, on the processing thread, so it waits for
// nothing, although its editor would keep a waiting close 500 ms.
TEST_F(SharedEditorProcessTest, AnInstanceClosedWhileItsProcessingThreadIsInAnotherCallWaitsForNothing)
{
    openEditor(0);
    openEditor(1);
    pid_t const editor = first.hello().pid;
    EXPECT_EQ(first.command("answer-close 0"), "ok");
    hx::AEffect* const closing = instances[0].effect;
    instances[0] = Instance();
    std::vector<float> l(512, 0.25f), r = l;
    float* io[2] = {l.data(), r.data()};
    closing->processReplacing(closing, io, io, 512);
    bool closed = false;
    host.onCall = [&](FakeHost::Call const& call) {
        if (call.effect == closing && call.opcode == hx::audioMasterWantMidi && !closed) {
            closed = true;
            std::thread([closing]() { closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f); }).join();
        }
    };
    auto const before = std::chrono::steady_clock::now();
    closing->dispatcher(closing, hx::effMainsChanged, 0, 1, nullptr, 0.0f);
    auto const took = std::chrono::steady_clock::now() - before;
    host.onCall = nullptr;
    ASSERT_TRUE(closed) << "the resume did not call the host";
    EXPECT_LT(took, std::chrono::milliseconds(100))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    expectAToldToLeaveAndBLivingOn(editor);
}

// The last instance goes on the audio thread while another thread holds
// the module's editor lock and has already made the stops left to it (a
// call in progress, or a fork): that leave cannot wait for the lock, and
// the process ends all the same once the holder has let go.
TEST_F(SharedEditorProcessTest, TheLastInstanceGoneOnTheAudioThreadWhileTheLockIsHeldEndsTheProcess)
{
    struct Holder
    {
        char const* label;
        void (*hold)();
    };
    Holder const holders[] = {
        {"a call in progress", []() { hx::SharedEditorProcess::instance().isRunning(0); }},
        {"a fork",
         []() {
             std::fflush(nullptr);
             pid_t const child = fork();
             if (child == 0) {
                 _exit(0);
             }
             waitpid(child, nullptr, 0);
         }},
    };
    // The hook is a plain function: it reaches the test through this.
    static std::function<void()> whileHeld;
    for (Holder const& holder : holders) {
        SCOPED_TRACE(holder.label);
        closeEffect(0);
        closeEffect(1);
        hx::Globals* const globals = new hx::Globals();
        instances[0].graph = new hx::Plugin(globals);
        instances[0].plugin = new hx::VstPlugin(globals, instances[0].graph, FakeHost::callback(), SWIVELO_FAKE_EDITOR);
        instances[0].effect = instances[0].plugin->getAeffect();
        openEditor(0);
        pid_t const editor = first.hello().pid;
        hx::AEffect* const closing = instances[0].effect;
        instances[0] = Instance();
        bool left = false;
        whileHeld = [&]() {
            hx::SharedEditorProcess::setBeforeLettingGoForTesting(nullptr);
            host.onTimeQuery = [closing]() { closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f); };
            std::thread([closing]() {
                std::vector<float> l(64, 0.25f), r = l;
                float* io[2] = {l.data(), r.data()};
                closing->processReplacing(closing, io, io, 64);
            }).join();
            host.onTimeQuery = nullptr;
            left = true;
        };
        hx::SharedEditorProcess::setBeforeLettingGoForTesting([]() { whileHeld(); });
        holder.hold();
        hx::SharedEditorProcess::setBeforeLettingGoForTesting(nullptr);
        ASSERT_TRUE(left) << "the lock was let go without the hook";
        EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor)) << "the process outlived its last instance";
    }
    whileHeld = nullptr;
}

// A child the host forks with both editors shown, which idles an inherited
// instance or not and ends with exit() (the module's static teardown runs
// in it): the parent's editor process and both editors live on, and A's
// edits still reach A.
TEST_F(SharedEditorProcessTest, AForkedChildThatExitsLeavesTheParentsEditorsAlone)
{
    openEditor(0);
    openEditor(1);
    pid_t const editor = first.hello().pid;
    for (bool const idles : {false, true}) {
        SCOPED_TRACE(idles ? "the child idles A" : "the child only exits");
        EXPECT_EQ(first.command("edit 5 0.75"), idles ? "ok 7" : "ok 4");
        std::fflush(nullptr);
        pid_t const child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (idles) {
                instances[0].dispatch(hx::effEditIdle);
                instances[0].dispatch(hx::effEditClose);
            }
            std::exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(ProcessCensus::processState(editor) == 'Z' || ProcessCensus::processState(editor) == 0, false)
            << "the parent's editor process was ended";
        idleBoth();
        EXPECT_EQ(instances[0].plain(5), 0.75f) << "A's edit reached A, not the child";
        EXPECT_EQ(instances[0].editorPid(), editor);
        EXPECT_EQ(instances[1].editorPid(), editor);
        EXPECT_EQ(second.command("state").rfind("state ", 0), 0u);
    }
}

// Where the kernel cannot refuse descriptors, an instance's socket is read
// empty before it is closed. A forked child that idles, closes and ends an
// inherited instance only closes its copy of that socket, unread: the
// parent's edits waiting in it still reach the parent, and the parent's own
// close gets its answer in time, with the same editor process.
TEST_F(SharedEditorProcessTest, AForkedChildLetsGoOfAnInheritedInstanceWithoutReadingItsSocket)
{
    if (!hx::ChannelSocket::passRightsSwitchedOff()) {
        GTEST_SKIP() << "the socket refuses descriptors and is never read at its close here; runs with "
                     << hx::ChannelSocket::WITHOUT_PASSRIGHTS_VARIABLE << "=1";
    }
    openEditor(0);
    openEditor(1);
    idleBoth();
    pid_t const editor = first.hello().pid;
    EXPECT_EQ(first.command("edit 5 0.75"), "ok 4");
    std::fflush(nullptr);
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        instances[0].dispatch(hx::effEditIdle);
        instances[0].dispatch(hx::effEditClose);
        hx::AEffect* const inherited = instances[0].effect;
        inherited->dispatcher(inherited, hx::effClose, 0, 0, nullptr, 0.0f);
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    idleBoth();
    EXPECT_EQ(instances[0].plain(5), 0.75f) << "the parent's edit was read by the child";
    auto const before = std::chrono::steady_clock::now();
    instances[0].dispatch(hx::effEditClose);
    EXPECT_LT(std::chrono::steady_clock::now() - before, hx::VstEditor::CLOSE_TIMEOUT);
    EXPECT_EQ(first.nextEvent(), "close 2");
    EXPECT_EQ(instances[0].editorPid(), editor);
    EXPECT_EQ(instances[1].editorPid(), editor);
}

} // namespace
