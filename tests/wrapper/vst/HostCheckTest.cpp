// The host-level table (tests/support/HostCheck) run on Swivelo.so in child
// processes set up as hosts set them up: with a display (the editor), and
// where the editor's toolkit cannot start: GTK 2 loaded first, no display, a
// display nobody serves. Each child runs the whole table; the windowless
// ones must then agree with the windowed one byte for byte: the chunks each
// saves, the normalised reads of every id in every program, and each other's
// banks loaded and saved again.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Mode
{
    char const* name;
    bool olderToolkit;
    // Environment changes: a value to set, or null to unset.
    std::map<std::string, char const*> environment;
    // The one line the module writes on standard error, or null for none.
    char const* line;
};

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
    int exitCode = -1;
    std::string out;
    std::string err;
    fs::path dir;
};

// Runs the host check with its own output folder; standard output and error
// go to files there.
Outcome runHostCheck(Mode const& mode, bool expectEditor, std::string const& cross, std::string const& tag)
{
    Outcome outcome;
    outcome.dir = fs::path(::testing::TempDir()) / ("swivelo-host-check-" + std::to_string(getpid()) + "-" + tag);
    fs::remove_all(outcome.dir);
    fs::create_directories(outcome.dir);

    std::vector<std::string> args = {SWIVELO_HOST_CHECK_PROGRAM,  "--module", SWIVELO_PLUGIN_MODULE, "--editor",
                                     expectEditor ? "yes" : "no", "--out",    outcome.dir.string()};
    if (mode.olderToolkit) {
        args.push_back("--older-toolkit");
    }
    if (!cross.empty()) {
        args.push_back("--cross");
        args.push_back(cross);
    }
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string const text = *entry;
        std::size_t const equals = text.find('=');
        if (equals != std::string::npos) {
            environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (auto const& change : mode.environment) {
        if (change.second == nullptr) {
            environment.erase(change.first);
        } else {
            environment[change.first] = change.second;
        }
    }
    std::vector<std::string> envText;
    for (auto const& entry : environment) {
        envText.push_back(entry.first + "=" + entry.second);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(&arg[0]);
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : envText) {
        envp.push_back(&entry[0]);
    }
    envp.push_back(nullptr);

    std::string const outPath = (outcome.dir / "stdout.txt").string();
    std::string const errPath = (outcome.dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int const spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        outcome.err = std::string("cannot start the host check: ") + std::strerror(spawned);
        return outcome;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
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
    EXPECT_EQ(outcome.exitCode, 0) << name << "\n" << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("all rows passed"), std::string::npos) << name << "\n" << outcome.out;
}

Mode const kWithDisplay = {"with a display", false, {}, nullptr};

TEST(HostCheckTest, WithADisplayTheTablePassesWithTheEditor)
{
    Outcome const windowed = runHostCheck(kWithDisplay, true, "", "windowed");
    expectPassed(windowed, kWithDisplay.name);
    EXPECT_TRUE(moduleLines(windowed.err).empty()) << windowed.err;
    fs::remove_all(windowed.dir);
}

class HostCheckWithoutEditorTest : public ::testing::TestWithParam<int>
{
protected:
    static Mode mode(int index)
    {
        static std::string const unserved = unservedDisplay();
        Mode const modes[] = {
            {"GTK 2 loaded first",
             true,
             {},
             "Swivelo: no editor: the host runs GTK 2, which cannot share a process with the editor's GTK 3."},
            {"no display",
             false,
             {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}},
             "Swivelo: no editor: no X11 display (DISPLAY is not set)."},
            {"a display nobody serves",
             false,
             {{"DISPLAY", unserved.c_str()}, {"WAYLAND_DISPLAY", nullptr}},
             "Swivelo: no editor: the toolkit cannot start (no usable X11 display)."},
        };
        return modes[index];
    }
};

TEST_P(HostCheckWithoutEditorTest, TheTablePassesWithoutAnEditorAndMatchesTheWindowedOne)
{
    Mode const bare = mode(GetParam());
    Outcome const windowed = runHostCheck(kWithDisplay, true, "", "windowed");
    expectPassed(windowed, kWithDisplay.name);
    std::string const windowedBank = (windowed.dir / "bank.chunk").string();

    // The windowless child also loads the windowed child's bank.
    Outcome const windowless = runHostCheck(bare, false, windowedBank, "windowless");
    expectPassed(windowless, bare.name);
    std::vector<std::string> const lines = moduleLines(windowless.err);
    ASSERT_FALSE(lines.empty()) << bare.name << ": nothing says why there is no editor\n" << windowless.err;
    for (std::string const& line : lines) {
        EXPECT_EQ(line, bare.line) << bare.name;
    }

    for (char const* file : {"bank.chunk", "program.chunk", "reads.txt"}) {
        std::string const expected = readFile(windowed.dir / file);
        EXPECT_FALSE(expected.empty()) << file;
        EXPECT_TRUE(readFile(windowless.dir / file) == expected)
            << bare.name << ": " << file << " differs from the windowed one";
    }

    // And the other way: the windowed child loads the windowless one's bank.
    Outcome const back = runHostCheck(kWithDisplay, true, (windowless.dir / "bank.chunk").string(), "back");
    expectPassed(back, "with a display, loading the windowless bank");

    for (Outcome const* outcome : {&windowed, &windowless, &back}) {
        fs::remove_all(outcome->dir);
    }
}

std::string modeName(::testing::TestParamInfo<int> const& info)
{
    char const* const names[] = {"OlderToolkitLoaded", "NoDisplay", "UnservedDisplay"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostCheckWithoutEditorTest, ::testing::Values(0, 1, 2), modeName);

} // namespace
