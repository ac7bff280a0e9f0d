#include "utility/BundleLookup.h"

#include "utility/TemporaryBundle.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hxtest::ScopedBundleOverride;
using hxtest::TemporaryBundle;

TEST(BundleLookup, BundleIsThreeLevelsAboveTheImage)
{
    TemporaryBundle bundle;
    struct Case
    {
        std::string label;
        std::string imagePath;
        std::string bundleDir; // "" when no bundle is found
        std::string resourcesDir;
    };
    std::string const bundleDir = bundle.bundleDir().string();
    std::string const resourcesDir = bundle.resourcesDir().string();
    Case const cases[] = {
        {"image inside the bundle", bundle.imagePath().string(), bundleDir, resourcesDir},
        {"trailing slashes are not components", bundle.imagePath().string() + "//", bundleDir, resourcesDir},
        {"image one level too high: the folder above has no resources",
         (bundle.bundleDir() / "Contents" / "Swivelo.so").string(), bundle.root().string(), ""},
        {"bundle folder missing", (bundle.root() / "None.vst/Contents/x86_64-linux/Swivelo.so").string(), "", ""},
        {"too few components", "/Swivelo.so", "", ""},
        {"bare name", "Swivelo.so", "", ""},
        {"empty path", "", "", ""},
    };
    for (Case const& c : cases) {
        BundleRef ref = BundleCreateFromImageName(c.imagePath.c_str());
        EXPECT_EQ(GetBundleDir(ref), c.bundleDir) << c.label;
        EXPECT_EQ(GetBundleResourcesDir(ref), c.resourcesDir) << c.label;
        BundleRelease(ref);
    }
    EXPECT_EQ(BundleCreateFromImageName(nullptr), nullptr);
    EXPECT_EQ(GetBundleResourcesDir(nullptr), "");
}

TEST(BundleLookup, MissingResourcesFolderGivesEmptyPath)
{
    TemporaryBundle bundle(false);
    BundleRef ref = BundleCreateFromImageName(bundle.imagePath().c_str());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(GetBundleResourcesDir(ref), "");
    BundleRelease(ref);

    // A plain file where the folder should be is no resources folder either.
    TemporaryBundle fileInstead(false);
    std::ofstream(fileInstead.resourcesDir()) << "not a folder";
    ref = BundleCreateFromImageName(fileInstead.imagePath().c_str());
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(GetBundleResourcesDir(ref), "");
    BundleRelease(ref);
}

TEST(BundleLookup, ProcessReferenceIsKeptUntilTheLastHolderExits)
{
    TemporaryBundle bundle;
    {
        ScopedBundleOverride override(bundle.imagePath());
        ASSERT_NE(gBundleRef, nullptr);
        BundleRef const first = gBundleRef;
        InitMachOLibrary(); // a second instance shares the reference
        EXPECT_EQ(gBundleRef, first);
        ExitMachOLibrary(); // the first instance closes: the second still reads it
        EXPECT_EQ(gBundleRef, first);
        EXPECT_EQ(GetBundleResourcesDir(gBundleRef), bundle.resourcesDir().string());
        ExitMachOLibrary(); // the last holder releases it
        EXPECT_EQ(gBundleRef, nullptr);
        ExitMachOLibrary(); // releasing without a hold is harmless...
        ExitMachOLibrary();
        InitMachOLibrary(); // ...and leaves no debt: the next instance looks it up again
        EXPECT_NE(gBundleRef, nullptr);
        EXPECT_EQ(GetBundleResourcesDir(gBundleRef), bundle.resourcesDir().string());
    }
    EXPECT_EQ(gBundleRef, nullptr);
}

// Hosts create and close instances on several threads at once: every holder
// reads a live bundle for as long as it holds it, whatever the others do,
// and the last one out leaves nothing behind. Under ThreadSanitizer in CI.
TEST(BundleLookup, HoldersOnFourThreadsAlwaysReadALiveBundle)
{
    constexpr int kThreads = 4;
    // Enough overlapping holds that a lookup racing a release shows up
    // within a few rounds, as it did before the lock.
    constexpr int kHoldsPerThread = 2000;
    TemporaryBundle bundle;
    std::string const expected = bundle.resourcesDir().string();
    SetOwnImagePathForTesting(bundle.imagePath().c_str());
    std::atomic<int> wrongReads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&]() {
            for (int i = 0; i < kHoldsPerThread; ++i) {
                InitMachOLibrary();
                if (GetBundleResourcesDir(gBundleRef) != expected) {
                    wrongReads.fetch_add(1);
                }
                ExitMachOLibrary();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    SetOwnImagePathForTesting(nullptr);
    EXPECT_EQ(wrongReads.load(), 0);
    EXPECT_EQ(gBundleRef, nullptr) << "every hold was given back";
}

// The real thing: a module holding the lookup, copied into a bundle and
// loaded by the dynamic loader as a host would.
class LoadedProbe
{
public:
    explicit LoadedProbe(fs::path const& path)
        : m_handle(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~LoadedProbe()
    {
        if (m_handle != nullptr) {
            ::dlclose(m_handle);
        }
    }
    LoadedProbe(LoadedProbe const&) = delete;
    LoadedProbe& operator=(LoadedProbe const&) = delete;

    bool loaded() const { return m_handle != nullptr; }

    std::string call(char const* function) const
    {
        typedef int (*Probe)(char*, int);
        Probe probe = reinterpret_cast<Probe>(::dlsym(m_handle, function));
        if (probe == nullptr) {
            return "<no " + std::string(function) + ">";
        }
        char buffer[4096];
        return probe(buffer, sizeof buffer) < 0 ? "<too long>" : std::string(buffer);
    }

private:
    void* m_handle;
};

void installProbe(TemporaryBundle const& bundle)
{
    fs::copy_file(SWIVELO_BUNDLE_PROBE_PATH, bundle.imagePath(), fs::copy_options::overwrite_existing);
}

TEST(BundleLookupModule, LoadedModuleFindsItsOwnResources)
{
    TemporaryBundle bundle;
    installProbe(bundle);
    LoadedProbe probe(bundle.imagePath());
    ASSERT_TRUE(probe.loaded()) << ::dlerror();
    EXPECT_EQ(probe.call("swiveloProbeImagePath"), bundle.imagePath().string());
    EXPECT_EQ(probe.call("swiveloProbeResourcesDir"), bundle.resourcesDir().string());
}

TEST(BundleLookupModule, LoadedModuleWithoutResourcesAnswersEmpty)
{
    TemporaryBundle bundle(false);
    installProbe(bundle);
    LoadedProbe probe(bundle.imagePath());
    ASSERT_TRUE(probe.loaded()) << ::dlerror();
    EXPECT_EQ(probe.call("swiveloProbeResourcesDir"), "");
}

TEST(BundleLookupModule, ModuleLoadedThroughALinkFindsTheRealBundle)
{
    // Hosts scan a plug-in folder; users link the bundle's .so into it.
    TemporaryBundle bundle;
    installProbe(bundle);
    TemporaryBundle scanFolder(false);
    fs::path const link = scanFolder.root() / "Swivelo.so";
    fs::create_symlink(bundle.imagePath(), link);
    LoadedProbe probe(link);
    ASSERT_TRUE(probe.loaded()) << ::dlerror();
    EXPECT_EQ(probe.call("swiveloProbeImagePath"), bundle.imagePath().string());
    EXPECT_EQ(probe.call("swiveloProbeResourcesDir"), bundle.resourcesDir().string());
}

} // namespace
