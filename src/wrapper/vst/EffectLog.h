#pragma once

namespace hx {

// The effect's lines on the host's standard error. The host's user-interface
// thread writes them, so a line must never block it: when standard error is
// a pipe or a socket that nobody reads and that is full, the line is
// dropped instead. The write itself never waits, whatever another thread
// puts into the pipe meanwhile, and the host's own file flags stay as they
// are: a pipe is written through a non-blocking open file of its own (from
// /proc; without it, the line is dropped), a socket with a non-blocking
// send. Lines are short (at most LINE_BYTES, less
// than a pipe's atomic write), so a line goes in whole or not at all.
//
// Nothing the effect opens ever takes descriptor 2 (HighDescriptor): with
// the host's standard error closed, a line is dropped.
class EffectLog
{
public:
    static constexpr int LINE_BYTES = 512;

    // printf-style; "Swivelo: " comes first and a newline last. True when
    // the line was written. Any thread but the audio thread.
    static bool line(char const* format, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace hx
