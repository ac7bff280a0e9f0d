#pragma once

namespace hx {

// The descriptors the effect hands the editor process at its start, and
// that the editor process takes them at: both sides read them from here.
struct EditorDescriptors
{
    // The control socket: one Attach record per instance, with that
    // instance's socket and shared state.
    static constexpr int CONTROL = 3;
    // A process descriptor of the host's process, which the editor watches
    // so that it ends with the host whichever thread started it.
    static constexpr int HOST_PROCESS = 4;
    // The first descriptor the editor process finds closed: nothing else the
    // host had open reaches it.
    static constexpr int FIRST_CLOSED = 5;
};

} // namespace hx
