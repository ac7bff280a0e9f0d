/*
 * Finds which watched toolkit globals the executable holds its own copy of. It compares the
 * address that normal symbol lookup finds with the address looked up inside the defining library.
 * Only libraries already loaded are consulted, because of RTLD_NOLOAD, so nothing is loaded as a
 * side effect, and a library that is not loaded is never reported.
 */
#include "support/wxhost/ToolkitGlobals.h"

#include <dlfcn.h>

namespace hxtest {

namespace {

char const* const kBase = "libwx_baseu-3.2.so.0";
char const* const kCore = "libwx_gtk3u_core-3.2.so.0";
char const* const kApplication = "_ZN16wxAppConsoleBase14ms_appInstanceE";

} // namespace

std::vector<ToolkitGlobals::Global> const& ToolkitGlobals::watched()
{
    static std::vector<Global> const globals = {
        {kBase, "wxConvFileName"},     {kBase, kApplication},
        {kBase, "wxTheAssertHandler"}, {kBase, "_ZN8wxThread15ms_idMainThreadE"},
        {kCore, "wxNullBitmap"},       {kCore, "wxNullColour"}};
    return globals;
}

void* ToolkitGlobals::liveCopy(Global const& global)
{
    return dlsym(RTLD_DEFAULT, global.symbol);
}

void* ToolkitGlobals::libraryCopy(Global const& global)
{
    // RTLD_NOLOAD yields null unless the library is already loaded. The dlclose below drops the
    // reference this successful dlopen added.
    void* const library = dlopen(global.library, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return nullptr;
    }
    // Looked up from the library's handle, the library comes first: its
    // own definition, as a deep-bound module would see it.
    void* const address = dlsym(library, global.symbol);
    dlclose(library);
    return address;
}

std::vector<std::string> ToolkitGlobals::copiedIntoHost()
{
    std::vector<std::string> copied;
    for (Global const& global : watched()) {
        void* const library = libraryCopy(global);
        if (library != nullptr && liveCopy(global) != library) {
            copied.push_back(global.symbol);
        }
    }
    return copied;
}

void* ToolkitGlobals::libraryApplication()
{
    void* const address = libraryCopy(Global{kBase, kApplication});
    // The address found is that of a pointer variable, so it is dereferenced to read the pointer,
    // with null when the lookup fails.
    return address != nullptr ? *static_cast<void**>(address) : nullptr;
}

} // namespace hxtest
