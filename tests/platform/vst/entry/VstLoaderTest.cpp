// The bundle's loader module as a host sees it: what it links and exports,
// loading through a symbolic link or a relative path, and failing safely
// without its implementation. Its life inside a host that runs wxWidgets and loads it
// deep-bound is tested by the wx test host (EditorHostTest).

#include "support/TestHost.h"
#include "support/VstModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using hxtest::TestHost;
using hxtest::VstModule;

// Lines of a command's standard output.
std::vector<std::string> commandLines(std::string const& command)
{
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return lines;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

std::set<std::string> neededLibraries(std::string const& path)
{
    std::set<std::string> needed;
    for (std::string const& line : commandLines(std::string(SWIVELO_READELF) + " -d --wide \"" + path + "\"")) {
        std::string::size_type const open = line.find("(NEEDED)");
        std::string::size_type const start = line.find('[');
        std::string::size_type const end = line.find(']');
        if (open != std::string::npos && start != std::string::npos && end != std::string::npos) {
            needed.insert(line.substr(start + 1, end - start - 1));
        }
    }
    return needed;
}

std::set<std::string> exportedSymbols(std::string const& path)
{
    std::set<std::string> names;
    for (std::string const& line : commandLines(std::string(SWIVELO_NM) + " -D --defined-only \"" + path + "\"")) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) {
            names.insert(name);
        }
    }
    return names;
}

// A scratch folder removed with the test.
class ScratchFolder
{
public:
    ScratchFolder()
        : m_path(fs::temp_directory_path() / ("swivelo-loader-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~ScratchFolder() { fs::remove_all(m_path); }
    fs::path const& path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(VstLoader, LinksOnlyTheCLibraryAndExportsOnlyTheEntryNames)
{
    std::set<std::string> const needed = neededLibraries(SWIVELO_PLUGIN_MODULE);
#ifdef SWIVELO_SANITIZED
    // The sanitizer runtimes come along; nothing else may.
    for (std::string const& library : needed) {
        EXPECT_TRUE(library == "libc.so.6" || library.find("san.so") != std::string::npos) << library;
    }
#else
    EXPECT_EQ(needed, (std::set<std::string>{"libc.so.6"}))
        << "a host may bind the loader deeply: no toolkit, no C++ runtime";
#endif
    EXPECT_EQ(exportedSymbols(SWIVELO_PLUGIN_MODULE), (std::set<std::string>{"VSTPluginMain", "main"}));
    EXPECT_EQ(exportedSymbols(SWIVELO_PLUGIN_IMPLEMENTATION), (std::set<std::string>{"hxVstImplementationMain"}))
        << "the implementation offers a host no entry of its own";
}

// A host may load the module through a link from anywhere; the loader finds
// the implementation, and the implementation its factory bank, through the
// real path.
TEST(VstLoader, LoadsThroughASymbolicLinkFromElsewhere)
{
    ScratchFolder scratch;
    fs::path const link = scratch.path() / "Linked.so";
    fs::create_symlink(SWIVELO_PLUGIN_MODULE, link);
    VstModule module(link.string());
    ASSERT_TRUE(module.isLoaded()) << module.error();
    TestHost host(module);
    ASSERT_NE(host.effect(), nullptr);
    host.dispatch(hx::effSetProgram, 0, 12);
    EXPECT_EQ(host.text(hx::effGetProgramName), "Free Tremolo 4 Hz") << "the factory bank was found";
}

// Without its implementation (a module copied out of its bundle) the loader
// returns no effect and says why in one line; with the legacy name called as
// a program's main it returns none at once.
TEST(VstLoader, WithoutItsImplementationReturnsNoEffectAndSaysWhy)
{
    ScratchFolder scratch;
    fs::path const folder = scratch.path() / "Lone.vst" / "Contents" / "x86_64-linux";
    fs::create_directories(folder);
    fs::copy_file(SWIVELO_PLUGIN_MODULE, folder / "Lone.so");
    VstModule module((folder / "Lone.so").string());
    ASSERT_TRUE(module.isLoaded()) << module.error();
    ::testing::internal::CaptureStderr();
    {
        TestHost host(module);
        EXPECT_EQ(host.effect(), nullptr);
    }
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("Lone: not loaded: ", 0), 0u) << said;
    EXPECT_NE(said.find("Lone.impl"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;

    typedef hx::AEffect* (*LegacyMain)(intptr_t);
    LegacyMain const legacy = reinterpret_cast<LegacyMain>(module.symbol("main"));
    ASSERT_NE(legacy, nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(legacy(2), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "an argument count is not a host";
}

// A host that loads the module by a relative path ("./Relative.so", from its
// folder) and changes its working folder before it calls the entry: the
// loader resolved its own path when it was loaded, so the entry still finds
// the implementation, and the implementation its factory bank.
TEST(VstLoader, LoadedByARelativePathItsEntryWorksFromAnotherFolder)
{
    ScratchFolder scratch;
    fs::path const before = fs::current_path();
    // A copy of the loader under a name no earlier test loaded, so that
    // dlopen maps it afresh by this relative path, beside a link to the
    // implementation.
    fs::copy_file(SWIVELO_PLUGIN_MODULE, scratch.path() / "Relative.so");
    fs::create_symlink(SWIVELO_PLUGIN_IMPLEMENTATION, scratch.path() / "Relative.impl");
    fs::current_path(scratch.path());
    VstModule module("./Relative.so");
    fs::current_path(fs::temp_directory_path());
    ASSERT_TRUE(module.isLoaded()) << module.error();
    ::testing::internal::CaptureStderr();
    TestHost host(module);
    std::string const said = ::testing::internal::GetCapturedStderr();
    fs::current_path(before);
    ASSERT_NE(host.effect(), nullptr) << said;
    EXPECT_EQ(said, "");
    host.dispatch(hx::effSetProgram, 0, 12);
    EXPECT_EQ(host.text(hx::effGetProgramName), "Free Tremolo 4 Hz") << "the factory bank was found";
}

} // namespace
