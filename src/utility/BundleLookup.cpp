#include "utility/BundleLookup.h"

#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <mutex>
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

// Guards gBundleRef, its holds and the test seam. A std::mutex is constant-
// initialised and has nothing to destroy, so it works from the first call
// on, whatever order the module's static objects are made in, and still at
// unload.
std::mutex s_bundleMutex;
// Live holders of gBundleRef: one per plug-in instance.
int s_bundleHolds = 0;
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

} // namespace

namespace {

std::string resolveOwnImagePath()
{
    Dl_info info;
    // Any function of this module will do: the dynamic loader answers the
    // file it mapped it from, as the host named it (possibly relative or a
    // link).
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

// Resolved while the module is being loaded: a host may load it by a relative
// path ("./Swivelo.so") and change its working folder before it creates an
// instance, and the dynamic loader only remembers the path as given. Written
// once (a static object's constructor in this module may ask before the
// load-time one below runs), then only read, from any thread. A plain array
// and a once flag: nothing to construct first or to destroy at unload. The C
// library's once, not std::call_once: that one reaches its state through
// thread-local storage, which would make the module need the dynamic
// loader's library as well.
char s_ownImagePath[PATH_MAX];
pthread_once_t s_ownImagePathResolved = PTHREAD_ONCE_INIT;

void resolveOwnImagePathOnce()
{
    std::string const path = resolveOwnImagePath();
    if (path.size() < sizeof s_ownImagePath) {
        path.copy(s_ownImagePath, path.size());
        s_ownImagePath[path.size()] = '\0';
    }
}

void rememberOwnImagePath()
{
    ::pthread_once(&s_ownImagePathResolved, &resolveOwnImagePathOnce);
}

__attribute__((constructor)) void rememberOwnImagePathAtLoad()
{
    rememberOwnImagePath();
}

std::string ownImagePath()
{
    rememberOwnImagePath();
    return s_ownImagePath;
}

// A host that unloads the module with instances still open leaves holds
// behind: the bundle goes with the module all the same, once.
__attribute__((destructor)) void releaseBundleAtUnload()
{
    std::lock_guard<std::mutex> lock(s_bundleMutex);
    BundleRelease(gBundleRef);
    gBundleRef = nullptr;
    s_bundleHolds = 0;
}

} // namespace

std::string GetOwnImagePath()
{
    return ownImagePath();
}

void InitMachOLibrary()
{
    std::lock_guard<std::mutex> lock(s_bundleMutex);
    if (s_bundleHolds++ > 0) {
        return;
    }
    // The first holder looks the bundle up; a bundle that is not found is
    // looked for again by the next first holder.
    std::string const imagePath = s_hasImagePathOverride ? s_imagePathOverride : ownImagePath();
    gBundleRef = imagePath.empty() ? nullptr : BundleCreateFromImageName(imagePath.c_str());
}

void ExitMachOLibrary()
{
    std::lock_guard<std::mutex> lock(s_bundleMutex);
    if (s_bundleHolds == 0 || --s_bundleHolds > 0) {
        return;
    }
    BundleRelease(gBundleRef);
    gBundleRef = nullptr;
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

std::string GetBundleDir(BundleRef bundle)
{
    return bundle == nullptr ? std::string() : bundle->folder;
}

std::string GetBundleResourcesDir(BundleRef bundle)
{
    if (bundle == nullptr) {
        return std::string();
    }
    std::string const resources = (bundle->folder == "/" ? std::string() : bundle->folder) + kResourcesFolder;
    return isDirectory(resources) ? resources : std::string();
}

void SetOwnImagePathForTesting(char const* path)
{
    std::lock_guard<std::mutex> lock(s_bundleMutex);
    s_hasImagePathOverride = path != nullptr;
    s_imagePathOverride = path != nullptr ? path : "";
}
