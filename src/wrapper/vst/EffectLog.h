#pragma once

namespace hx {

// The effect's lines on the host's standard error. The host's user-interface
// thread writes them, so a line must never block it: when standard error is
// a pipe that nobody reads and that is full, the line is dropped instead.
// Lines are short (at most LINE_BYTES), so a write the pipe has room for
// goes in whole.
class EffectLog
{
public:
    static constexpr int LINE_BYTES = 512;

    // printf-style; "Swivelo: " comes first and a newline last. True when
    // the line was written.
    static bool line(char const* format, ...) __attribute__((format(printf, 1, 2)));
};

} // namespace hx
