#pragma once

namespace hx {

// Keeps a descriptor of ours off the standard streams' numbers. A host that
// started with 0, 1 or 2 closed hands those out first to whatever opens
// next; a descriptor of ours there would receive whatever the host, or the
// effect's own log, writes on its "standard error", and the shared state in
// it would be overwritten. Every descriptor the effect keeps goes through
// here as soon as it is made.
//
// Any thread but the audio thread.
class HighDescriptor
{
public:
    // The lowest number our descriptors may have.
    static constexpr int FLOOR = 3;

    // fd itself when it is FLOOR or above; else a copy at the lowest free
    // number from FLOOR on, with the same close-on-exec flag (its status
    // flags, kept by the open file, stay as they are), and fd is closed. -1
    // with errno set, and fd closed, when no copy could be made.
    static int moveUp(int fd);
};

} // namespace hx
