// Instances created and closed on several host threads at once, through the
// module's entry as a host loads it: the module-wide state (the bundle
// lookup and every static) is made once and torn down once whatever the
// threads do, each instance finds the factory bank of its own bundle, and a
// module unloaded after such a run loads again as new. No editor is opened:
// what is shared here is the module's, not the editor process's. Run under
// ThreadSanitizer in CI.

#include "support/ScratchFolder.h"
#include "support/TestHost.h"
#include "support/VstModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace {

namespace fs = std::filesystem;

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

std::vector<std::string> modulePaths()
{
    return hxtest::VstModule::pathsOf(SWIVELO_TEST_MODULE_LIST);
}

// What one instance's life does besides being created and closed.
enum class Life
{
    // Started, a block processed past the warm-up in host blocks, a
    // parameter read.
    kProcess,
    // Never started: the host idles the editor it never opened.
    kIdle,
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
    if (life == Life::kIdle) {
        host.dispatch(hx::effEditIdle);
        host.dispatch(hx::effEditIdle);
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
                        {"idling without an editor", Life::kIdle}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        createAndCloseOnThreads({{&module, kFactoryProgramName}}, row.life, kStressTime / 2);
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
                             return info.param.find("StandIn") != std::string::npos ? std::string("StandIn")
                                                                                    : std::string("Swivelo");
                         });

} // namespace
