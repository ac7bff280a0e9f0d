// Instances created and closed on several host threads at once, through the
// module's entry as a host loads it: the module-wide state (the bundle
// lookup and every static) is made once and torn down once whatever the
// threads do, each instance finds the factory bank of its own bundle, and a
// module unloaded after such a run loads again as new. The stand-in
// bundle's instances also open, idle and close their editors on all the
// threads at once: the module's one editor process, started, attached to
// and ended by whichever thread comes. Run under ThreadSanitizer in CI.

#include "support/ProcessCensus.h"
#include "support/ScratchFolder.h"
#include "support/TestHost.h"
#include "support/VstModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using hxtest::ProcessCensus;
using hxtest::ScratchFolder;
using hxtest::TestHost;
using hxtest::VstModule;

constexpr int kThreads = 4;
// How long the threads keep creating and closing instances, split between
// the passes of a test: hundreds of overlapping lives per thread in the
// normal build, still several under ThreadSanitizer (an instance's life
// there takes some 150 ms). The threads start together, so even the first
// lives overlap.
constexpr std::chrono::milliseconds kStressTime{3000};
constexpr int kSpeedId = 5;
constexpr int kBlockFrames = 4096;
constexpr int kHostBlockFrames = 512;
// A program of the factory bank and its name: only an instance that found
// its bundle's resources has it.
constexpr int kFactoryProgram = 12;
char const kFactoryProgramName[] = "Free Tremolo 4 Hz";
// The host window an editor is opened in: the fake editor shows nothing,
// and the effect passes the id on as it is.
constexpr std::uintptr_t kHostWindow = 0x1234;
// How long an instance idles its open editor: long enough for the editor's
// Ready to come, so that most closes wait for the editor's answer.
constexpr std::chrono::milliseconds kEditorShown{5};

std::vector<std::string> modulePaths()
{
    return hxtest::VstModule::pathsOf(SWIVELO_TEST_MODULE_LIST);
}

bool isStandIn(std::string const& modulePath)
{
    return modulePath.find("StandIn") != std::string::npos;
}

// The stand-in bundle's editor with no test driving it: each session's
// connection is taken, its hello read for the process's id, and let go, so
// that the session serves its effect alone (Ready, and Closed for every
// Close).
class UndrivenFakeEditors
{
public:
    UndrivenFakeEditors()
        : m_name("swivelo-threads-" + std::to_string(getpid()))
        , m_listener(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Abstract: a leading zero byte.
        std::memcpy(address.sun_path + 1, m_name.data(), m_name.size());
        socklen_t const size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + m_name.size());
        m_listening = m_listener >= 0 && bind(m_listener, reinterpret_cast<sockaddr const*>(&address), size) == 0 &&
                      listen(m_listener, 128) == 0;
        setenv("SWIVELO_FAKE_EDITOR_CONTROL", m_name.c_str(), 1);
        m_server = std::thread([this]() { serve(); });
    }
    ~UndrivenFakeEditors()
    {
        finish();
        if (m_listener >= 0) {
            close(m_listener);
        }
        unsetenv("SWIVELO_FAKE_EDITOR_CONTROL");
    }
    UndrivenFakeEditors(UndrivenFakeEditors const&) = delete;
    UndrivenFakeEditors& operator=(UndrivenFakeEditors const&) = delete;

    bool isListening() const { return m_listening; }

    // Takes no more sessions; the ids of the editor processes that came.
    std::set<pid_t> finish()
    {
        m_stop.store(true);
        if (m_server.joinable()) {
            m_server.join();
        }
        return m_processes;
    }

private:
    void serve()
    {
        while (!m_stop.load()) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (poll(&waiting, 1, 20) != 1) {
                continue;
            }
            int const connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            // A session says hello as soon as it has connected.
            pollfd hello{connection, POLLIN, 0};
            char line[1024] = {};
            int pid = 0;
            if (poll(&hello, 1, 10000) == 1 && recv(connection, line, sizeof line - 1, 0) > 0 &&
                std::sscanf(line, "hello pid=%d", &pid) == 1) {
                m_processes.insert(static_cast<pid_t>(pid));
            }
            close(connection);
        }
    }

    std::string const m_name;
    int const m_listener;
    bool m_listening = false;
    std::atomic<bool> m_stop{false};
    // Written by the server's thread alone until finish() has joined it.
    std::set<pid_t> m_processes;
    std::thread m_server;
};

// What one instance's life does besides being created and closed.
enum class Life
{
    // Started, a block processed past the warm-up in host blocks, a
    // parameter read.
    kProcess,
    // Never started: the editor opened, idled and closed.
    kEditor,
};

// What the threads saw; written by each thread for itself, read after join.
struct ThreadReport
{
    int instances = 0;
    int failures = 0;
    std::string firstFailure;

    void fail(std::string const& what)
    {
        if (failures++ == 0) {
            firstFailure = what;
        }
    }
};

std::string programName(TestHost& host, int index)
{
    std::vector<char> name(64, '\0');
    host.dispatch(hx::effGetProgramNameIndexed, index, -1, name.data());
    return std::string(name.data());
}

// One instance's whole life on the calling thread. expectedProgramName is the
// name the bundle's bank gives kFactoryProgram ("" for a bundle without one).
void liveOnce(VstModule const& module, Life life, std::string const& expectedProgramName, unsigned seed,
              ThreadReport& report)
{
    TestHost host(module);
    if (host.effect() == nullptr) {
        report.fail("the entry returned no effect");
        return;
    }
    ++report.instances;
    std::string const name = programName(host, kFactoryProgram);
    if (name != expectedProgramName) {
        report.fail("program " + std::to_string(kFactoryProgram) + " is named \"" + name + "\"");
    }
    if (life == Life::kEditor) {
        if (host.dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(kHostWindow)) != 1) {
            report.fail("effEditOpen answered 0");
            return;
        }
        auto const shown = std::chrono::steady_clock::now() + kEditorShown;
        do {
            host.dispatch(hx::effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < shown);
        host.dispatch(hx::effEditClose);
        return;
    }
    host.start(44100.0f, kHostBlockFrames);
    std::vector<float> left = TestHost::noise(kBlockFrames, seed), right = left;
    host.processInBlocks(left, right, {kHostBlockFrames});
    bool const finite = std::all_of(left.begin(), left.end(), [](float x) { return std::isfinite(x); }) &&
                        std::all_of(right.begin(), right.end(), [](float x) { return std::isfinite(x); });
    if (!finite) {
        report.fail("the processed block is not finite");
    }
    float const speed = host.getParameter(kSpeedId);
    if (!(speed >= 0.0f && speed <= 1.0f)) {
        report.fail("parameter " + std::to_string(kSpeedId) + " reads " + std::to_string(speed));
    }
    host.close();
}

struct Target
{
    VstModule const* module;
    std::string expectedProgramName;
};

// kThreads threads, thread i working on targets[i % targets.size()], each
// creating and closing instances until `time` has passed. Every thread makes
// at least one instance, even on a slow machine.
void createAndCloseOnThreads(std::vector<Target> const& targets, Life life, std::chrono::milliseconds time)
{
    std::vector<ThreadReport> reports(kThreads);
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    auto const deadline = std::chrono::steady_clock::now() + time;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i]() {
            Target const& target = targets[static_cast<std::size_t>(i) % targets.size()];
            // All start at once, so the first instances' lookups overlap too.
            ready.fetch_add(1);
            while (!go.load()) {
                std::this_thread::yield();
            }
            unsigned seed = static_cast<unsigned>(i) * 1000u;
            do {
                liveOnce(*target.module, life, target.expectedProgramName, ++seed,
                         reports[static_cast<std::size_t>(i)]);
            } while (std::chrono::steady_clock::now() < deadline);
        });
    }
    while (ready.load() < kThreads) {
        std::this_thread::yield();
    }
    go.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        ThreadReport const& report = reports[static_cast<std::size_t>(i)];
        SCOPED_TRACE("thread " + std::to_string(i));
        EXPECT_GE(report.instances, 1);
        EXPECT_EQ(report.failures, 0) << report.firstFailure;
    }
}

// Instances that open their editors (the fake one) on the threads: every
// open and close goes as it would on one thread, so nothing is said on
// standard error (no editor ended for a missing answer, none that ended
// early, no attach refused), and the last instance's close ended every
// editor process that ran.
void openEditorsOnThreads(Target const& target, std::chrono::milliseconds time)
{
    UndrivenFakeEditors editors;
    ASSERT_TRUE(editors.isListening());
    ::testing::internal::CaptureStderr();
    createAndCloseOnThreads({target}, Life::kEditor, time);
    std::string const said = ::testing::internal::GetCapturedStderr();
    std::set<pid_t> const processes = editors.finish();
    EXPECT_EQ(said, "");
    EXPECT_FALSE(processes.empty()) << "no editor process served the instances";
    for (pid_t const process : processes) {
        EXPECT_TRUE(ProcessCensus::waitUntilEnded(process))
            << "editor process " << process << " outlived its instances";
    }
}

// A single instance on the calling thread still works after the run: the
// bank is found, the block is processed past the warm-up.
void expectOneInstanceWorks(VstModule const& module)
{
    TestHost host(module);
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    host.dispatch(hx::effSetProgram, 0, kFactoryProgram);
    EXPECT_EQ(host.text(hx::effGetProgramName), kFactoryProgramName);
    std::vector<float> left = TestHost::noise(kBlockFrames, 1), right = left;
    std::vector<float> const input = left;
    host.processInBlocks(left, right, {kHostBlockFrames});
    EXPECT_NE(left, input) << "past the warm-up the graph processes";
    host.close();
}

class PluginThreadsTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(PluginThreadsTest, FourThreadsCreateProcessAndCloseInstancesAtOnce)
{
    VstModule module(GetParam());
    ASSERT_TRUE(module.isLoaded()) << module.error();
    struct Row
    {
        char const* label;
        Life life;
    };
    Row const rows[] = {{"processing a block and reading a parameter", Life::kProcess},
                        {"opening, idling and closing the editor", Life::kEditor}};
    for (Row const& row : rows) {
        // Swivelo.so's editor is the real one, which needs a display and a
        // host window; the stand-in's runs the same effect against the fake.
        if (row.life == Life::kEditor && !isStandIn(GetParam())) {
            continue;
        }
        SCOPED_TRACE(row.label);
        if (row.life == Life::kEditor) {
            openEditorsOnThreads({&module, kFactoryProgramName}, kStressTime / 2);
        } else {
            createAndCloseOnThreads({{&module, kFactoryProgramName}}, row.life, kStressTime / 2);
        }
        expectOneInstanceWorks(module);
    }
}

// Scanning hosts unload a module after using it and load it again: the
// module-wide state of the first load is gone with it and made anew.
TEST_P(PluginThreadsTest, UnloadedAfterFourThreadsAndLoadedAgainWorks)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("load " + std::to_string(round + 1));
        {
            VstModule module(GetParam());
            ASSERT_TRUE(module.isLoaded()) << module.error();
            createAndCloseOnThreads({{&module, kFactoryProgramName}}, Life::kProcess, kStressTime / 4);
            expectOneInstanceWorks(module);
        }
        void* const still = dlopen(GetParam().c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the module stays mapped after its last dlclose";
        if (still != nullptr) {
            dlclose(still);
        }
    }
}

// A second copy of the bundle in the same host is a module of its own with
// a bundle lookup of its own: a copy without resources has no factory bank,
// while the original, used on the other threads at the same time, keeps
// finding its own.
TEST_P(PluginThreadsTest, TwoCopiesOfTheBundleKeepTheirOwnBundleOnFourThreads)
{
    ScratchFolder scratch("threads-copy");
    fs::path const image = GetParam();
    fs::path const copy = scratch.path() / "Copy.vst" / "Contents" / image.parent_path().filename() / image.filename();
    fs::create_directories(copy.parent_path());
    fs::copy_file(image, copy);
    VstModule original(image.string());
    VstModule copied(copy.string());
    ASSERT_TRUE(original.isLoaded()) << original.error();
    ASSERT_TRUE(copied.isLoaded()) << copied.error();
    createAndCloseOnThreads({{&original, kFactoryProgramName}, {&copied, ""}}, Life::kProcess, kStressTime / 4);
    expectOneInstanceWorks(original);
}

INSTANTIATE_TEST_SUITE_P(Modules, PluginThreadsTest, ::testing::ValuesIn(modulePaths()),
                         [](::testing::TestParamInfo<std::string> const& info) {
                             return isStandIn(info.param) ? std::string("StandIn") : std::string("Swivelo");
                         });

} // namespace
