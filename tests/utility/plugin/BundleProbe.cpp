// A loadable module for the bundle lookup tests: it does what a plug-in
// instance does on construction and reports what it found.

#include "utility/BundleLookup.h"

#include <cstring>
#include <string>

extern "C" __attribute__((visibility("default"))) int swiveloProbeResourcesDir(char* out, int size)
{
    InitMachOLibrary();
    std::string const bytes = GetBundleResourcesDir(gBundleRef);
    ExitMachOLibrary();
    if (out == nullptr || size <= static_cast<int>(bytes.size())) {
        return -1;
    }
    std::memcpy(out, bytes.c_str(), bytes.size() + 1);
    return static_cast<int>(bytes.size());
}

extern "C" __attribute__((visibility("default"))) int swiveloProbeImagePath(char* out, int size)
{
    std::string const bytes = GetOwnImagePath();
    if (out == nullptr || size <= static_cast<int>(bytes.size())) {
        return -1;
    }
    std::memcpy(out, bytes.c_str(), bytes.size() + 1);
    return static_cast<int>(bytes.size());
}
