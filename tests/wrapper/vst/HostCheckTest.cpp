// The host-level table (tests/support/HostCheck) run on Swivelo.so in child
// processes set up as hosts set them up: with a display; with GTK 2 loaded
// first; without a display; with a display nobody serves; and inside a host
// that runs wxWidgets itself (the wx test host, tests/support/wxhost), which
// loads the module with RTLD_DEEPBIND or normally and runs the table from
// its own main loop. The effect touches no toolkit, so each child runs the
// whole table silently (not one line from the module) and must agree with
// the one with a display byte for byte: the chunks each saves, the
// normalised reads of every id in every program, and each other's banks
// loaded and saved again.

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using hxtest::ChildProcess;

struct Mode
{
    char const* name;
    // The program and its own arguments; --out and --cross follow.
    std::vector<std::string> command;
    ChildProcess::Environment environment;
    // Loads the module with RTLD_DEEPBIND.
    bool deepBound;
    // Runs in the wx test host.
    bool wxHost;
};

std::vector<std::string> hostCheck(bool olderToolkit = false)
{
    std::vector<std::string> command = {SWIVELO_HOST_CHECK_PROGRAM, "--module", SWIVELO_PLUGIN_MODULE};
    if (olderToolkit) {
        command.push_back("--older-toolkit");
    }
    return command;
}

std::vector<std::string> wxHost(char const* load)
{
#ifdef SWIVELO_WX_TEST_HOST
    return {SWIVELO_WX_TEST_HOST, "--module", SWIVELO_PLUGIN_MODULE, "--load", load, "--scenario", "table"};
#else
    (void)load;
    return {};
#endif
}

// A display number no X server serves here, so the toolkit refuses to start.
std::string unservedDisplay()
{
    for (int n = 4242;; ++n) {
        std::string const number = std::to_string(n);
        if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock")) {
            return ":" + number;
        }
    }
}

std::string readFile(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Outcome
{
    ChildProcess::Result result;
    fs::path dir;
};

// Runs a mode's program with its own output folder; cross, when not empty,
// is a bank for it to load.
Outcome runMode(Mode const& mode, std::string const& cross, std::string const& tag)
{
    Outcome outcome;
    outcome.dir = fs::path(::testing::TempDir()) / ("swivelo-host-check-" + std::to_string(getpid()) + "-" + tag);
    fs::remove_all(outcome.dir);
    fs::create_directories(outcome.dir);
    std::vector<std::string> command = mode.command;
    command.insert(command.end(), {"--out", outcome.dir.string()});
    if (!cross.empty()) {
        command.insert(command.end(), {"--cross", cross});
    }
    outcome.result = ChildProcess::run(command, mode.environment);
    return outcome;
}

// The lines of standard error the module wrote (the toolkit's or the
// sanitizers' own are not its).
std::vector<std::string> moduleLines(std::string const& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Swivelo", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

void expectPassed(Outcome const& outcome, char const* name)
{
    ChildProcess::Result const& run = outcome.result;
    EXPECT_TRUE(run.ended) << name << ": still running after the bound\n" << run.out << run.err;
    EXPECT_EQ(run.status, 0) << name << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find("all rows passed"), std::string::npos) << name << "\n" << run.out << run.err;
}

Mode const kWithDisplay = {"with a display", hostCheck(), {}, false, false};

TEST(HostCheckTest, WithADisplayTheTablePassesSilently)
{
    Outcome const windowed = runMode(kWithDisplay, "", "windowed");
    expectPassed(windowed, kWithDisplay.name);
    EXPECT_TRUE(moduleLines(windowed.result.err).empty()) << windowed.result.err;
    fs::remove_all(windowed.dir);
}

class HostCheckAcrossHostsTest : public ::testing::TestWithParam<int>
{
protected:
    static Mode mode(int index)
    {
        static std::string const unserved = unservedDisplay();
        Mode const modes[] = {
            {"GTK 2 loaded first", hostCheck(true), {}, false, false},
            {"no display", hostCheck(), {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}}, false, false},
            {"a display nobody serves",
             hostCheck(),
             {{"DISPLAY", unserved.c_str()}, {"WAYLAND_DISPLAY", nullptr}},
             false,
             false},
            {"the wx host, loaded with RTLD_DEEPBIND", wxHost("deepbind"), {}, true, true},
            {"the wx host, loaded normally", wxHost("normal"), {}, false, true},
        };
        return modes[index];
    }
};

TEST_P(HostCheckAcrossHostsTest, TheTablePassesAndMatchesTheWindowedOneByteForByte)
{
    Mode const host = mode(GetParam());
#ifndef SWIVELO_WX_TEST_HOST
    if (host.wxHost) {
        GTEST_SKIP() << "the wx test host is not part of this build";
    }
#endif
#ifdef SWIVELO_SANITIZED
    if (host.deepBound) {
        GTEST_SKIP() << "built with the sanitizers, whose runtimes refuse a module loaded with RTLD_DEEPBIND (it "
                        "would bind around their interceptors); the wx host's table runs loaded normally "
                        "(NormallyLoadedWxHost)";
    }
#endif
    Outcome const windowed = runMode(kWithDisplay, "", "windowed");
    expectPassed(windowed, kWithDisplay.name);
    std::string const windowedBank = (windowed.dir / "bank.chunk").string();

    // The child also loads the windowed child's bank.
    Outcome const other = runMode(host, windowedBank, "other");
    expectPassed(other, host.name);
    EXPECT_TRUE(moduleLines(other.result.err).empty()) << host.name << "\n" << other.result.err;

    for (char const* file : {"bank.chunk", "program.chunk", "reads.txt"}) {
        std::string const expected = readFile(windowed.dir / file);
        EXPECT_FALSE(expected.empty()) << file;
        EXPECT_TRUE(readFile(other.dir / file) == expected)
            << host.name << ": " << file << " differs from the windowed one";
    }

    // And the other way: the windowed child loads the other one's bank.
    Outcome const back = runMode(kWithDisplay, (other.dir / "bank.chunk").string(), "back");
    expectPassed(back, "with a display, loading the other one's bank");

    for (Outcome const* outcome : {&windowed, &other, &back}) {
        fs::remove_all(outcome->dir);
    }
}

std::string modeName(::testing::TestParamInfo<int> const& info)
{
    char const* const names[] = {"OlderToolkitLoaded", "NoDisplay", "UnservedDisplay", "DeepBoundWxHost",
                                 "NormallyLoadedWxHost"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostCheckAcrossHostsTest, ::testing::Range(0, 5), modeName);

} // namespace
