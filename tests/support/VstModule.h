#pragma once

#include "platform/vst/AEffect.h"

#include <string>
#include <vector>

namespace hxtest {

// A plug-in module loaded as a host loads it: dlopen of the .so (by default
// local symbols, everything bound at once; a host may add RTLD_DEEPBIND) and
// its entry found under the 2.4 name, or the legacy one.
class VstModule
{
public:
    typedef hx::AEffect* (*Entry)(hx::audioMasterCallback host);
    // RTLD_NOW | RTLD_LOCAL.
    static int const kDefaultFlags;

    explicit VstModule(std::string const& path, int flags = kDefaultFlags);
    ~VstModule();
    VstModule(VstModule const&) = delete;
    VstModule& operator=(VstModule const&) = delete;

    bool isLoaded() const { return m_handle != nullptr && m_entry != nullptr; }
    // dlerror()'s text when loading failed.
    std::string const& error() const { return m_error; }
    Entry entry() const { return m_entry; }
    // Looks up an exported symbol (for export checks); null when absent.
    void* symbol(char const* name) const;

    // The paths of a comma-separated list, as the build hands the test
    // modules to a test.
    static std::vector<std::string> pathsOf(std::string const& list);

private:
    void* m_handle;
    Entry m_entry;
    std::string m_error;
};

} // namespace hxtest
