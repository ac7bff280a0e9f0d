#include "product/swivelo/product/EditorEnvironment.h"

#include <cstdlib>

#include <sys/stat.h>

namespace hx {

namespace {

bool isSet(EditorEnvironment::Lookup const& lookup, char const* name)
{
    return lookup(name) != nullptr;
}

bool isNonEmpty(EditorEnvironment::Lookup const& lookup, char const* name)
{
    char const* const value = lookup(name);
    return value != nullptr && *value != '\0';
}

// Where the bridge finds a bus without starting one: its own bus named in the
// environment, the session bus's address, or the session bus's socket in the
// user's runtime folder (where both D-Bus libraries look before they fall
// back to starting one).
bool isABusReachable(EditorEnvironment::Lookup const& lookup, EditorEnvironment::SocketCheck const& isSocket)
{
    if (isNonEmpty(lookup, "AT_SPI_BUS_ADDRESS") || isNonEmpty(lookup, "DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    char const* const runtime = lookup("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' && isSocket(std::string(runtime) + "/bus");
}

} // namespace

std::vector<EditorEnvironment::Setting> EditorEnvironment::toolkitSettings(Lookup const& lookup,
                                                                           SocketCheck const& isSocket)
{
    std::vector<Setting> settings;
    if (!isSet(lookup, "GDK_GL")) {
        settings.push_back({"GDK_GL", "disable"});
    }
    if (!isSet(lookup, "NO_AT_BRIDGE") && !isABusReachable(lookup, isSocket)) {
        settings.push_back({"NO_AT_BRIDGE", "1"});
    }
    return settings;
}

std::vector<std::string> EditorEnvironment::prepare()
{
    Lookup const lookup = [](char const* name) -> char const* { return std::getenv(name); };
    SocketCheck const isSocket = [](std::string const& path) {
        struct stat status
        {
        };
        return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
    };
    std::vector<std::string> set;
    for (Setting const& setting : toolkitSettings(lookup, isSocket)) {
        // Not overwriting: the host's value, even an empty one, stays.
        if (setenv(setting.name.c_str(), setting.value.c_str(), 0) == 0) {
            set.push_back(setting.name);
        }
    }
    return set;
}

void EditorEnvironment::forget(std::vector<std::string> const& names)
{
    for (std::string const& name : names) {
        unsetenv(name.c_str());
    }
}

} // namespace hx
