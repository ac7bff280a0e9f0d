// The ways a host takes an effect and its editor apart, in every order and
// on every thread hosts use, driven through the stand-in bundle's effect
// record (the product's effect, with the fake editor as its editor
// process): the host process must survive each, no editor process may be
// left behind, not even as a zombie, and what is left must keep working.
// Run under AddressSanitizer and ThreadSanitizer in CI.

#include "support/FakeEditorLink.h"
#include "support/ProcessCensus.h"
#include "support/TestHost.h"
#include "support/VstModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using hxtest::FakeEditorLink;
using hxtest::ProcessCensus;
using hxtest::TestHost;
using hxtest::VstModule;

constexpr std::uintptr_t kWindow = 0x1234;
constexpr std::chrono::seconds kBound{10};

// Fails and ends the run when the future is not ready within the bound: a
// deadlock must fail the test, not hang it.
void bounded(std::future<void>& future, char const* what)
{
    if (future.wait_for(kBound) != std::future_status::ready) {
        ADD_FAILURE() << what;
        std::fflush(nullptr);
        std::_Exit(1);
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
        module.reset(new VstModule(SWIVELO_STANDIN_MODULE));
        ASSERT_TRUE(module->isLoaded()) << module->error();
    }

    // A started effect with its editor open in window `id`; editor() is
    // its process id.
    std::unique_ptr<TestHost> makeOpenHost(std::uintptr_t id = kWindow)
    {
        std::unique_ptr<TestHost> host(new TestHost(*module));
        EXPECT_NE(host->effect(), nullptr);
        host->start();
        EXPECT_EQ(host->dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(id)), 1);
        EXPECT_TRUE(link.accept()) << "no editor process connected";
        EXPECT_EQ(link.nextEvent(), "open " + std::to_string(id) + " 1");
        return host;
    }
    pid_t editor() const { return link.hello().pid; }

    // Nothing of a closed effect's editor is left.
    static void expectGone(pid_t editor)
    {
        EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor)) << "the editor process was ended";
        EXPECT_TRUE(ProcessCensus::children().empty()) << "no zombie of the host's";
    }

    // Another instance opens its editor, takes an edit from it and
    // processes: the host goes on.
    void expectAnotherEffectWorks()
    {
        auto other = makeOpenHost(kWindow + 7);
        EXPECT_EQ(link.command("edit 5 0.5"), "ok 4");
        other->dispatch(hx::effEditIdle);
        EXPECT_EQ(other->countOf(hx::audioMasterAutomate), 1);
        std::vector<float> left(2048, 0.25f), right = left;
        other->processInBlocks(left, right, {512});
        other->dispatch(hx::effEditClose);
        pid_t const process = editor();
        other->close();
        expectGone(process);
    }

    FakeEditorLink link;
    std::unique_ptr<VstModule> module;
};

// effClose with the editor open, on the host's thread, on its processing
// thread, with or without an editor close first, after the host suspended:
// the editor process ends and is reaped before effClose returns.
TEST_F(PluginTeardownTest, EffCloseWithTheEditorOpenLeavesNoChild)
{
    struct Row
    {
        char const* label;
        bool otherThread;
        bool editCloseFirst;
        bool suspendFirst;
    };
    Row const rows[] = {{"at once", false, false, false},
                        {"after the editor's close", false, true, false},
                        {"suspended first", false, false, true},
                        {"on the processing thread", true, false, false},
                        {"on the processing thread after the editor's close", true, true, true}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        auto host = makeOpenHost();
        pid_t const process = editor();
        if (row.editCloseFirst) {
            host->dispatch(hx::effEditClose);
            EXPECT_EQ(link.nextEvent(), "close 2");
        }
        if (row.suspendFirst) {
            host->dispatch(hx::effMainsChanged, 0, 0);
        }
        if (row.otherThread) {
            std::thread([&host]() { host->closeNow(); }).join();
        } else {
            host->closeNow();
        }
        expectGone(process);
        EXPECT_TRUE(ProcessCensus::children().empty());
    }
    expectAnotherEffectWorks();
}

// A host that closes the effect from inside its automate callback, made
// while the effect applies an editor edit during effEditIdle: the effect is
// taken down once that idle returned (AddressSanitizer sees any use of it
// after), no host call follows the close (the host let go of the effect in
// its own callback), and the editor process goes.
TEST_F(PluginTeardownTest, EffCloseFromInsideTheAutomateCallbackDuringTheIdle)
{
    auto host = makeOpenHost();
    pid_t const process = editor();
    host->calls.clear();
    TestHost* const raw = host.get();
    int closes = 0;
    host->onCall = [raw, &closes](TestHost::Call const& call) {
        if (call.opcode == hx::audioMasterAutomate) {
            ++closes;
            raw->closeNow();
        }
    };
    EXPECT_EQ(link.command("edit 5 0.5"), "ok 4");
    EXPECT_EQ(link.command("edit 4 1"), "ok 7");
    hx::AEffect* const effect = host->effect();
    // The host's own idle call is still running when it closes.
    effect->dispatcher(effect, hx::effEditIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(host->effect(), nullptr);
    EXPECT_EQ(editCalls(*host), 2) << "begin and the value; nothing after the close";
    EXPECT_EQ(host->calls.back().opcode, hx::audioMasterAutomate);
    expectGone(process);
    EXPECT_TRUE(ProcessCensus::children().empty());
    expectAnotherEffectWorks();
}

// effClose on another thread while the host's callback, made during the
// editor's idle, waits for a lock that the closing thread holds: a close
// that waited for the idle to end would deadlock.
TEST_F(PluginTeardownTest, EffCloseOnAnotherThreadWhileTheCallbackWaitsForTheClosersLock)
{
    auto host = makeOpenHost();
    pid_t const process = editor();
    std::mutex hostLock;
    std::promise<void> lockTaken;
    std::promise<void> callbackEntered;
    bool entered = false;
    host->onCall = [&](TestHost::Call const& call) {
        if (call.opcode == hx::audioMasterBeginEdit && !entered) {
            entered = true;
            callbackEntered.set_value();
            std::lock_guard<std::mutex> hold(hostLock);
        }
    };
    EXPECT_EQ(link.command("edit 5 0.5"), "ok 4");
    hx::AEffect* const effect = host->effect();
    std::future<void> locked = lockTaken.get_future();
    std::future<void> inCallback = callbackEntered.get_future();
    std::future<void> closed = std::async(std::launch::async, [&]() {
        std::lock_guard<std::mutex> hold(hostLock);
        lockTaken.set_value();
        inCallback.wait();
        host->closeNow();
    });
    bounded(locked, "the closing thread did not take the host's lock");
    std::future<void> idled = std::async(
        std::launch::async, [effect]() { effect->dispatcher(effect, hx::effEditIdle, 0, 0, nullptr, 0.0f); });
    bounded(closed, "effClose did not return while the host's callback waited for the closer's lock");
    bounded(idled, "the idle did not return once the lock was free");
    EXPECT_EQ(host->effect(), nullptr);
    EXPECT_EQ(host->countOf(hx::audioMasterAutomate), 0) << "no host call after the close";
    expectGone(process);
    EXPECT_TRUE(ProcessCensus::children().empty());
    expectAnotherEffectWorks();
}

// Some hosts remove an effect from a worker thread: effMainsChanged,
// effEditClose and effClose arrive there while the host's user-interface
// thread idles another effect's editor (ThreadSanitizer sees any race
// between them).
TEST_F(PluginTeardownTest, EditorCallsFromAWorkerThreadWhileAnotherEditorIdles)
{
    auto keeper = makeOpenHost(kWindow + 100);
    pid_t const keeperProcess = editor();
    for (int round = 0; round < 10; ++round) {
        auto host = makeOpenHost();
        EXPECT_EQ(editor(), keeperProcess) << "one editor process serves the module's instances";
        std::atomic<bool> done(false);
        std::thread worker([&]() {
            host->dispatch(hx::effMainsChanged, 0, 0);
            host->dispatch(hx::effEditClose);
            host->closeNow();
            done.store(true);
        });
        while (!done.load()) {
            keeper->dispatch(hx::effEditIdle);
        }
        worker.join();
        EXPECT_EQ(link.nextEvent(), "close 2");
        EXPECT_EQ(link.nextEvent(), "eof") << "the closed instance's editor ends in the process";
    }
    char const keeperState = ProcessCensus::processState(keeperProcess);
    EXPECT_TRUE(keeperState != 0 && keeperState != 'Z') << "the other instance's editor runs on";
    EXPECT_TRUE(ProcessCensus::children().empty());
    keeper->close();
    expectGone(keeperProcess);
}

// A worker-thread editor close that the host follows with an open on its
// user-interface thread, and an effect closed while its editor is killed:
// every order ends with no child.
TEST_F(PluginTeardownTest, CloseAndReopenAcrossThreadsAndAKilledEditor)
{
    auto host = makeOpenHost();
    pid_t const process = editor();
    std::thread([&host]() { host->dispatch(hx::effEditClose); }).join();
    EXPECT_EQ(host->dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(kWindow + 1)), 1);
    EXPECT_EQ(link.nextEvent(), "close 2");
    EXPECT_EQ(link.nextEvent(), "open " + std::to_string(kWindow + 1) + " 3") << "the same process";
    ASSERT_EQ(kill(process, SIGKILL), 0);
    host->closeNow();
    expectGone(process);
    EXPECT_TRUE(ProcessCensus::children().empty());
    expectAnotherEffectWorks();
}

} // namespace
