#include "utility/BundleLookup.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

struct HxBundle
{
    std::string folder; // e.g. "/usr/lib/vst/Swivelo.vst", no trailing '/'
};

BundleRef gBundleRef = nullptr;

namespace {

// Levels from the executable up to the bundle folder: the file itself, its
// architecture folder (x86_64-linux) and Contents.
int const kImageDepthInBundle = 3;

char const* const kResourcesFolder = "/Contents/Resources";

bool s_hasImagePathOverride = false;
std::string s_imagePathOverride;

bool isDirectory(std::string const& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder holding `path`, lexically; false when there is no component left
// to remove ("/", "" or a bare name).
bool removeLastComponent(std::string& path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    std::string::size_type const slash = path.rfind('/');
    if (slash == std::string::npos || path.size() <= 1) {
        return false;
    }
    path.erase(slash == 0 ? 1 : slash);
    return true;
}

wxString toWxString(std::string const& path)
{
    // File names are bytes; the toolkit's file-name conversion is the one
    // wxFile uses to open them again.
    return wxString(path.c_str(), *wxConvFileName);
}

} // namespace

namespace {

std::string ownImagePath()
{
    Dl_info info;
    // Any function of this module will do: the loader answers the file it
    // mapped it from, as the host named it (possibly relative or a link).
    if (::dladdr(reinterpret_cast<void*>(&GetOwnImagePath), &info) == 0 || info.dli_fname == nullptr ||
        info.dli_fname[0] == '\0') {
        return std::string();
    }
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved) == nullptr) {
        return std::string();
    }
    return resolved;
}

} // namespace

wxString GetOwnImagePath()
{
    return toWxString(ownImagePath());
}

void InitMachOLibrary()
{
    if (gBundleRef != nullptr) {
        return;
    }
    std::string imagePath;
    if (s_hasImagePathOverride) {
        imagePath = s_imagePathOverride;
    } else {
        imagePath = ownImagePath();
    }
    if (imagePath.empty()) {
        return;
    }
    gBundleRef = BundleCreateFromImageName(imagePath.c_str());
}

void ExitMachOLibrary()
{
    if (gBundleRef != nullptr) {
        BundleRelease(gBundleRef);
        gBundleRef = nullptr;
    }
}

BundleRef BundleCreateFromImageName(char const* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    std::string folder(path);
    for (int level = 0; level < kImageDepthInBundle; ++level) {
        if (!removeLastComponent(folder)) {
            return nullptr;
        }
    }
    if (!isDirectory(folder)) {
        return nullptr;
    }
    return new HxBundle{folder};
}

void BundleRelease(BundleRef bundle)
{
    delete bundle;
}

wxString GetBundleDir(BundleRef bundle)
{
    return bundle == nullptr ? wxString() : toWxString(bundle->folder);
}

wxString GetBundleResourcesDir(BundleRef bundle)
{
    if (bundle == nullptr) {
        return wxString();
    }
    std::string const resources = (bundle->folder == "/" ? std::string() : bundle->folder) + kResourcesFolder;
    return isDirectory(resources) ? toWxString(resources) : wxString();
}

void SetOwnImagePathForTesting(char const* path)
{
    s_hasImagePathOverride = path != nullptr;
    s_imagePathOverride = path != nullptr ? path : "";
}
