#pragma once

#include <functional>
#include <string>

namespace hxtest {

// What differs between the test hosts, behind one face for the shared
// editor scenarios (EditorScenario): how the host loads a module, makes the
// window it hands to effEditOpen, and runs its own event loop, from whose
// user-interface timer it sends the editor idle. Host main thread only.
class HostLoop
{
public:
    virtual ~HostLoop() = default;

    // The dlopen flags a host of this kind loads plug-ins with.
    virtual int moduleFlags() const = 0;
    // The Display* a host of this kind passes to effEditOpen in its value.
    virtual void* editorDisplay() const = 0;

    // Makes a host window holding an area of width x height, shown at a place
    // for its index (0, 1: side by side, apart; the others on top of those,
    // by index modulo 2), and answers the
    // area's X window, which goes to effEditOpen. It may not be mapped yet:
    // the host's loop maps it.
    virtual unsigned long openWindow(int index, int width, int height) = 0;
    // Takes the host window that holds the area down, whatever is in it.
    virtual void closeWindow(unsigned long area) = 0;

    // The host's user-interface timer calls this about 30 times a second
    // while its loop runs.
    virtual void setIdle(std::function<void()> idle) = 0;
    // Runs the host's own event loop for this long.
    virtual void runFor(int milliseconds) = 0;
};

} // namespace hxtest
