#pragma once

#include <functional>

namespace hx {

// Tells the toolkit's thread (the one that started the toolkit) from others,
// and hands it work that only it may do.
class ToolkitThread
{
public:
    // Any thread.
    static bool isCurrent();

    // Any thread. Runs task on the toolkit's thread: at once when called there,
    // otherwise the next time that thread runs the toolkit's main context
    // (the host's own loop when it is GLib's, as Qt's is, or any editor's
    // idle, which pumps the toolkit). A host that never does either never
    // runs it: what it would tear down then stays, which is better than
    // touching windows from a thread that does not own them.
    static void run(std::function<void()> task);

    // Toolkit thread: runs every task handed over and not yet run, oldest
    // first. The editor bridge's idle calls it, and so does run() on this
    // thread before its own task.
    static void runPending();
};

} // namespace hx
