// Swivelo.so as a host's loader sees it: what it links and exports, loading
// through a symbolic link or by a relative path, and unloading and loading
// again. Its life inside a host that runs wxWidgets and loads it deep-bound is
// tested by the wx test host (EditorHostTest).

#include "support/ScratchFolder.h"
#include "support/TestHost.h"
#include "support/VstModule.h"

#include "platform/vst/AEffect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

namespace fs = std::filesystem;

using hxtest::ScratchFolder;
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

// The runtimes every C++ module on this system links, and FFTW where the
// linker keeps it; anything more (a toolkit, its base library, OpenGL) would
// be mapped into every host that loads the effect, and a deep-bound load
// would split its global state.
TEST(VstPluginModule, LinksOnlyTheRuntimesAndExportsOnlyTheEntryNames)
{
    std::set<std::string> const runtimes = {"libc.so.6",     "libm.so.6",      "libstdc++.so.6",
                                            "libgcc_s.so.1", "libfftw3f.so.3", "libfftw3f_threads.so.3"};
    for (std::string const& library : neededLibraries(SWIVELO_PLUGIN_MODULE)) {
#ifdef SWIVELO_SANITIZED
        if (library.find("san.so") != std::string::npos) {
            continue;
        }
#endif
        EXPECT_EQ(runtimes.count(library), 1u) << library << " would be mapped into the host";
    }
    EXPECT_EQ(exportedSymbols(SWIVELO_PLUGIN_MODULE), (std::set<std::string>{"VSTPluginMain", "main"}));
}

// A host may load the module through a link from anywhere; the effect finds
// its bundle, and so its factory bank, through the real path.
TEST(VstPluginModule, LoadsThroughASymbolicLinkFromElsewhere)
{
    ScratchFolder scratch("module");
    fs::path const link = scratch.path() / "Linked.so";
    fs::create_symlink(SWIVELO_PLUGIN_MODULE, link);
    VstModule module(link.string());
    ASSERT_TRUE(module.isLoaded()) << module.error();
    TestHost host(module);
    ASSERT_NE(host.effect(), nullptr);
    host.dispatch(hx::effSetProgram, 0, 12);
    EXPECT_EQ(host.text(hx::effGetProgramName), "Free Tremolo 4 Hz") << "the factory bank was found";
}

// A host that loads the module by a relative path ("./Relative.so", from its
// folder) and changes its working folder before it calls the entry: the
// module resolved its own path when it was loaded, so the effect still finds
// its bundle's factory bank. The copy's bundle is built in a scratch folder
// under a name no other test loads, so that dlopen maps it afresh.
TEST(VstPluginModule, LoadedByARelativePathItsEntryWorksFromAnotherFolder)
{
    ScratchFolder scratch("module");
    fs::path const before = fs::current_path();
    fs::path const bundle = scratch.path() / "Relative.vst" / "Contents";
    fs::create_directories(bundle / "x86_64-linux");
    fs::create_directories(bundle / "Resources");
    fs::copy_file(SWIVELO_PLUGIN_MODULE, bundle / "x86_64-linux" / "Relative.so");
    fs::copy_file(fs::path(SWIVELO_PLUGIN_MODULE).parent_path().parent_path() / "Resources" / "VstBank.fxb",
                  bundle / "Resources" / "VstBank.fxb");
    fs::current_path(bundle / "x86_64-linux");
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

// Scanning hosts load a module, make an effect, close it and unload the
// module, then load it again to use it. The module is really unmapped in
// between, and the second load works as the first: same programs, same sound.
TEST(VstPluginModule, UnloadedAndLoadedAgainWorksAsTheFirstTime)
{
    std::vector<float> first;
    for (int round = 0; round < 2; ++round) {
        {
            VstModule module(SWIVELO_PLUGIN_MODULE);
            ASSERT_TRUE(module.isLoaded()) << module.error();
            TestHost host(module);
            ASSERT_NE(host.effect(), nullptr);
            host.start();
            host.dispatch(hx::effSetProgram, 0, 12);
            EXPECT_EQ(host.text(hx::effGetProgramName), "Free Tremolo 4 Hz");
            std::vector<float> left = TestHost::noise(8192, 7), right = left;
            host.processInBlocks(left, right, {512});
            if (round == 0) {
                first = left;
            } else {
                EXPECT_EQ(left, first) << "the reloaded effect sounds as the first";
            }
        }
        void* const still = dlopen(SWIVELO_PLUGIN_MODULE, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the module stays mapped after its last dlclose";
        if (still != nullptr) {
            dlclose(still);
        }
    }
}

// The legacy name called as a program's main, with an argument count where
// the host's callback belongs: no effect, and nothing said.
TEST(VstPluginModule, LegacyNameCalledAsMainReturnsNoEffect)
{
    VstModule module(SWIVELO_PLUGIN_MODULE);
    ASSERT_TRUE(module.isLoaded()) << module.error();
    typedef hx::AEffect* (*LegacyMain)(intptr_t);
    LegacyMain const legacy = reinterpret_cast<LegacyMain>(module.symbol("main"));
    ASSERT_NE(legacy, nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(legacy(2), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "an argument count is not a host";
}

} // namespace
