// The module a host loads: the two VST 2.4 entry names, which load the
// plug-in's implementation from beside this file's real path and call its
// entry. It links nothing but the C library (no toolkit, no C++ runtime), so
// that a host may load it with RTLD_DEEPBIND without splitting the toolkit's
// global state between its own copies and the toolkit libraries' (see
// ImplementationEntry.h).

#include "platform/vst/VstEntry.h"
#include "platform/vst/entry/ImplementationEntry.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

typedef hx::AEffect* (*EntryFunction)(hx::audioMasterCallback host);

// Below this a "callback" is an argument count, not an address: the legacy
// name called as a program's main.
constexpr uintptr_t kSmallestCallbackAddress = 0xff;

char const kModuleSuffix[] = ".so";

// The loader's own name without folder and ".so", for the one line a failure
// prints ("Swivelo: not loaded: ...").
void moduleName(char const* path, char* name, size_t size)
{
    char const* slash = strrchr(path, '/');
    char const* start = slash != nullptr ? slash + 1 : path;
    size_t length = strlen(start);
    size_t const suffixLength = sizeof kModuleSuffix - 1;
    if (length > suffixLength && strcmp(start + length - suffixLength, kModuleSuffix) == 0) {
        length -= suffixLength;
    }
    if (length >= size) {
        length = size - 1;
    }
    memcpy(name, start, length);
    name[length] = '\0';
}

// This module's real path, resolved when the module is loaded: a host may
// load it by a relative path ("./Swivelo.so") and change its working folder
// before it calls the entry, and the loader only remembers the path as given.
char gOwnPath[PATH_MAX];

__attribute__((constructor)) void rememberOwnPath()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&rememberOwnPath), &info) == 0 || info.dli_fname == nullptr ||
        realpath(info.dli_fname, gOwnPath) == nullptr) {
        gOwnPath[0] = '\0';
    }
}

// The implementation's path: this module's real path (a host may load it
// through a symbolic link from anywhere) with ".so" replaced by the
// implementation's suffix. False when this module's path cannot be found or
// the result would not fit.
bool implementationPath(char* path, size_t size, char* name, size_t nameSize)
{
    strcpy(name, "Swivelo");
    if (gOwnPath[0] == '\0') {
        rememberOwnPath();
    }
    if (gOwnPath[0] == '\0') {
        return false;
    }
    char own[PATH_MAX];
    strcpy(own, gOwnPath);
    moduleName(own, name, nameSize);
    size_t length = strlen(own);
    size_t const suffixLength = sizeof kModuleSuffix - 1;
    if (length > suffixLength && strcmp(own + length - suffixLength, kModuleSuffix) == 0) {
        length -= suffixLength;
    }
    size_t const implementationSuffixLength = strlen(HX_VST_IMPLEMENTATION_SUFFIX);
    if (length + implementationSuffixLength >= size) {
        return false;
    }
    memcpy(path, own, length);
    memcpy(path + length, HX_VST_IMPLEMENTATION_SUFFIX, implementationSuffixLength + 1);
    return true;
}

// Host loading thread. The implementation's entry, or null after one line on
// standard error saying why. dlopen of a loaded module only counts a
// reference, so every entry call may ask again; the implementation is never
// unloaded.
EntryFunction implementationEntry()
{
    char path[PATH_MAX];
    char name[64];
    if (!implementationPath(path, sizeof path, name, sizeof name)) {
        fprintf(stderr, "%s: not loaded: the module cannot find its own file.\n", name);
        return nullptr;
    }
    // Ordinary binding, never RTLD_DEEPBIND, whatever the host used for us.
    void* const handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        char const* const error = dlerror();
        fprintf(stderr, "%s: not loaded: %s\n", name, error != nullptr ? error : path);
        return nullptr;
    }
    void* const entry = dlsym(handle, HX_VST_IMPLEMENTATION_ENTRY_NAME);
    if (entry == nullptr) {
        fprintf(stderr, "%s: not loaded: %s has no entry %s.\n", name, path, HX_VST_IMPLEMENTATION_ENTRY_NAME);
        return nullptr;
    }
    return reinterpret_cast<EntryFunction>(entry);
}

hx::AEffect* forward(hx::audioMasterCallback host)
{
    if (reinterpret_cast<uintptr_t>(host) < kSmallestCallbackAddress) {
        return nullptr;
    }
    EntryFunction const entry = implementationEntry();
    return entry != nullptr ? entry(host) : nullptr;
}

} // namespace

// Host loading thread. Both names run the implementation's entry.
HX_VST_EXPORT hx::AEffect* VSTPluginMain(hx::audioMasterCallback host)
{
    return forward(host);
}

HX_VST_EXPORT hx::AEffect* vstLegacyMain(hx::audioMasterCallback host) HX_VST_LEGACY_MAIN_NAME;

hx::AEffect* vstLegacyMain(hx::audioMasterCallback host)
{
    return forward(host);
}
