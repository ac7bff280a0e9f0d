#pragma once

#include "utility/BundleLookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hxtest {

// A plug-in bundle laid out in a fresh temporary folder, removed again with
// the object:
//   <root>/Swivelo.vst/Contents/x86_64-linux/   (the .so goes here)
//   <root>/Swivelo.vst/Contents/Resources/      (only when asked for)
class TemporaryBundle
{
public:
    explicit TemporaryBundle(bool withResources = true)
    {
        char const* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/swivelo-bundle-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = ::mkdtemp(buffer.data());
        if (made == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
            return;
        }
        // Real path, as the lookup answers real paths.
        m_root = std::filesystem::canonical(made);
        std::filesystem::create_directories(binaryDir());
        if (withResources) {
            std::filesystem::create_directories(resourcesDir());
        }
    }
    ~TemporaryBundle()
    {
        if (!m_root.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }
    }
    TemporaryBundle(TemporaryBundle const&) = delete;
    TemporaryBundle& operator=(TemporaryBundle const&) = delete;

    std::filesystem::path root() const { return m_root; }
    std::filesystem::path bundleDir() const { return m_root / "Swivelo.vst"; }
    std::filesystem::path binaryDir() const { return bundleDir() / "Contents" / "x86_64-linux"; }
    std::filesystem::path resourcesDir() const { return bundleDir() / "Contents" / "Resources"; }
    std::filesystem::path imagePath() const { return binaryDir() / "Swivelo.so"; }
    std::filesystem::path bankFile() const { return resourcesDir() / "VstBank.fxb"; }

    void writeBankFile(std::vector<unsigned char> const& bytes) const
    {
        std::ofstream out(bankFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << bankFile();
    }

private:
    std::filesystem::path m_root;
};

// Points the process-wide bundle reference at the bundle holding `imagePath`
// for the lifetime of the object, as if the plug-in had been loaded from there.
// It is the reference's one holder meanwhile: it gives back a hold an earlier
// test left, so the lookup is made anew, and its own hold at the end.
class ScopedBundleOverride
{
public:
    explicit ScopedBundleOverride(std::filesystem::path const& imagePath)
    {
        ExitMachOLibrary();
        SetOwnImagePathForTesting(imagePath.c_str());
        InitMachOLibrary();
    }
    ~ScopedBundleOverride()
    {
        ExitMachOLibrary();
        SetOwnImagePathForTesting(nullptr);
    }
    ScopedBundleOverride(ScopedBundleOverride const&) = delete;
    ScopedBundleOverride& operator=(ScopedBundleOverride const&) = delete;
};

} // namespace hxtest
