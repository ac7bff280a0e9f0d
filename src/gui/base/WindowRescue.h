#pragma once

#include <string>

namespace hx {

// Takes one of our X windows out of a host's window from a thread that is not
// the toolkit's, where no toolkit call may be made: over a connection of its
// own, the window is unmapped and moved to the root window, so that a host
// destroying its window right afterwards destroys nothing of ours. The
// toolkit, which still believes the window is inside the host's, catches up
// on its own thread when the editor is closed there.
class WindowRescue
{
public:
    // Any thread. displayName is the toolkit's display; window our own X
    // window. False when the server could not be reached or refused a step
    // (the window already gone, say); nothing is left half done that matters:
    // an unmapped window inside the host's is destroyed with it harmlessly
    // only if the toolkit never learns of it, which the close on its thread
    // handles.
    static bool moveToRoot(std::string const& displayName, unsigned long window);
};

} // namespace hx
