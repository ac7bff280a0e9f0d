#pragma once

// Internal invariants. Always on, whatever NDEBUG says: a broken invariant in
// an audio plug-in corrupts the host's session, so we stop instead of going on.
// Only programming errors reach it; values from a host, a file or the network
// are bounded or refused where they enter.

namespace hx {

[[noreturn]] void assertionFailed(char const* file, unsigned int line, char const* expression);

} // namespace hx

#define hxassert(expression)                                                                                           \
    ((expression) ? static_cast<void>(0) : ::hx::assertionFailed(__FILE__, __LINE__, #expression))
