/*
 * Loads a shared library with dlopen and looks up its plug-in entry, trying "VSTPluginMain" before
 * "main". A failure is kept as text in m_error instead of being thrown, so isLoaded and error
 * report it. The handle is closed in the destructor.
 */
#include "support/VstModule.h"

#include <dlfcn.h>
#include <sstream>

namespace hxtest {

int const VstModule::kDefaultFlags = RTLD_NOW | RTLD_LOCAL;

VstModule::VstModule(std::string const& path, int flags)
    : m_handle(dlopen(path.c_str(), flags))
    , m_entry(nullptr)
{
    if (m_handle == nullptr) {
        char const* const text = dlerror();
        m_error = text != nullptr ? text : "dlopen failed";
        return;
    }
    void* found = dlsym(m_handle, "VSTPluginMain");
    if (found == nullptr) {
        found = dlsym(m_handle, "main");
    }
    m_entry = reinterpret_cast<Entry>(found);
    if (m_entry == nullptr) {
        m_error = "no entry symbol";
    }
}

VstModule::~VstModule()
{
    if (m_handle != nullptr) {
        dlclose(m_handle);
    }
}

void* VstModule::symbol(char const* name) const
{
    return m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}

std::vector<std::string> VstModule::pathsOf(std::string const& list)
{
    std::vector<std::string> paths;
    std::stringstream items(list);
    std::string path;
    // Splits on commas: "a,,b" gives "a", "" and "b", a trailing comma adds nothing, and an empty
    // list gives no paths.
    while (std::getline(items, path, ',')) {
        paths.push_back(path);
    }
    return paths;
}

} // namespace hxtest
