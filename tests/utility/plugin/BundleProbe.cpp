// A loadable module for the bundle lookup tests: it does what a plug-in
// instance does on construction and reports what it found.

#include "utility/BundleLookup.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) int swiveloProbeResourcesDir(char* out, int size)
{
    InitMachOLibrary();
    wxString const resources = GetBundleResourcesDir(gBundleRef);
    ExitMachOLibrary();
    std::string const bytes(resources.fn_str());
    if (out == nullptr || size <= static_cast<int>(bytes.size())) {
        return -1;
    }
    std::memcpy(out, bytes.c_str(), bytes.size() + 1);
    return static_cast<int>(bytes.size());
}

extern "C" __attribute__((visibility("default"))) int swiveloProbeImagePath(char* out, int size)
{
    std::string const bytes(GetOwnImagePath().fn_str());
    if (out == nullptr || size <= static_cast<int>(bytes.size())) {
        return -1;
    }
    std::memcpy(out, bytes.c_str(), bytes.size() + 1);
    return static_cast<int>(bytes.size());
}
