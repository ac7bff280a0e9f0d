// What the editor process sets in its environment before the toolkit starts:
// never over the host's own value, and the accessibility bridge off only
// where it would make D-Bus start a session bus.

#include "product/swivelo/product/EditorEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using hx::EditorEnvironment;

struct EnvironmentCase
{
    char const* what;
    std::map<std::string, std::string> environment;
    // The path that is a socket; empty for none.
    std::string socket;
    // NAME=value, in the order they are set.
    std::vector<std::string> expected;
};

std::vector<std::string> settingsFor(EnvironmentCase const& c)
{
    EditorEnvironment::Lookup const lookup = [&c](char const* name) -> char const* {
        auto const found = c.environment.find(name);
        return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EditorEnvironment::SocketCheck const isSocket = [&c](std::string const& path) {
        return !c.socket.empty() && path == c.socket;
    };
    std::vector<std::string> settings;
    for (EditorEnvironment::Setting const& setting : EditorEnvironment::toolkitSettings(lookup, isSocket)) {
        settings.push_back(setting.name + "=" + setting.value);
    }
    return settings;
}

TEST(EditorEnvironment, SetsOnlyWhatTheHostLeftUnsetAndTheBridgeOffOnlyWithoutABus)
{
    std::string const runtime = "/run/user/1000";
    EnvironmentCase const cases[] = {
        {"nothing set, no bus", {}, "", {"GDK_GL=disable", "NO_AT_BRIDGE=1"}},
        {"a session bus address",
         {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}},
         "",
         {"GDK_GL=disable"}},
        {"an empty session bus address", {{"DBUS_SESSION_BUS_ADDRESS", ""}}, "", {"GDK_GL=disable", "NO_AT_BRIDGE=1"}},
        {"the session bus's socket in the runtime folder",
         {{"XDG_RUNTIME_DIR", runtime}},
         runtime + "/bus",
         {"GDK_GL=disable"}},
        {"a runtime folder without the bus's socket",
         {{"XDG_RUNTIME_DIR", runtime}},
         "",
         {"GDK_GL=disable", "NO_AT_BRIDGE=1"}},
        {"an empty runtime folder name", {{"XDG_RUNTIME_DIR", ""}}, "/bus", {"GDK_GL=disable", "NO_AT_BRIDGE=1"}},
        {"the accessibility bus's own address",
         {{"AT_SPI_BUS_ADDRESS", "unix:path=/tmp/at-spi"}},
         "",
         {"GDK_GL=disable"}},
        {"the host's own GL flags", {{"GDK_GL", "always"}}, "", {"NO_AT_BRIDGE=1"}},
        {"the host's GL flags, empty", {{"GDK_GL", ""}}, "", {"NO_AT_BRIDGE=1"}},
        {"the host's own bridge choice", {{"NO_AT_BRIDGE", "0"}}, "", {"GDK_GL=disable"}},
        {"everything the host's", {{"GDK_GL", "disable"}, {"NO_AT_BRIDGE", "1"}}, "", {}},
    };
    for (EnvironmentCase const& c : cases) {
        EXPECT_EQ(settingsFor(c), c.expected) << c.what;
    }
}

// What prepare() set for the toolkit, and only that, is gone again after
// forget(): a program the editor starts gets the host's environment back.
TEST(EditorEnvironment, ForgetUnsetsWhatPrepareSetAndKeepsTheHostsOwn)
{
    char const* const hostGl = std::getenv("GDK_GL");
    std::string const savedGl = hostGl != nullptr ? hostGl : "";
    unsetenv("GDK_GL");
    setenv("NO_AT_BRIDGE", "0", 1);
    std::vector<std::string> const set = EditorEnvironment::prepare();
    EXPECT_EQ(set, std::vector<std::string>{"GDK_GL"});
    ASSERT_NE(std::getenv("GDK_GL"), nullptr);
    EXPECT_STREQ(std::getenv("GDK_GL"), "disable");
    EditorEnvironment::forget(set);
    EXPECT_EQ(std::getenv("GDK_GL"), nullptr);
    EXPECT_STREQ(std::getenv("NO_AT_BRIDGE"), "0") << "the host's own stays";
    unsetenv("NO_AT_BRIDGE");
    if (hostGl != nullptr) {
        setenv("GDK_GL", savedGl.c_str(), 1);
    }
}

} // namespace
