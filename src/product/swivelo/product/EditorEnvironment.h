#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hx {

// What the editor process sets in its own environment before the toolkit
// starts, so that the start does only what the editor needs, on any desktop.
// Each variable is set only when the host's environment does not have it: a
// host (or its user) that set one knows better.
//
//   GDK_GL=disable   GDK would make an OpenGL context at display start only
//                    to choose a visual, which loads the OpenGL driver (with
//                    a software renderer, all of LLVM) even when the editor
//                    opens on its about screen. The waveform view chooses its
//                    own visual through GLX and needs nothing of GDK's.
//   NO_AT_BRIDGE=1   only when there is no session bus to be found: the
//                    toolkit's accessibility bridge would ask for one, and
//                    D-Bus would start `dbus-launch` to make one (a process
//                    and an X connection of its own, for a bus that no
//                    accessibility service is listening on).
class EditorEnvironment
{
public:
    struct Setting
    {
        std::string name;
        std::string value;
    };

    // The variable's value, null when it is not set.
    using Lookup = std::function<char const*(char const* name)>;
    // Whether the path names a socket.
    using SocketCheck = std::function<bool(std::string const& path)>;

    // What to set, given the environment the editor process was started
    // with.
    static std::vector<Setting> toolkitSettings(Lookup const& lookup, SocketCheck const& isSocket);

    // Main thread, first thing in main(), before any other thread or the
    // toolkit runs: sets toolkitSettings() of this process's environment.
    // The names it set are returned.
    static std::vector<std::string> prepare();
    // Main thread, once the toolkit has started (it reads them only then):
    // unsets the names prepare() set, so that a program the editor starts
    // (the browser the about screen opens) gets the host's environment.
    static void forget(std::vector<std::string> const& names);
};

} // namespace hx
