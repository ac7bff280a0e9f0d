/*
 * Reports a failed assertion on stderr as file:line and expression, flushes, then aborts.
 */
#include "shared/HxAssert.h"

#include <cstdio>
#include <cstdlib>

namespace hx {

void assertionFailed(char const* file, unsigned int line, char const* expression)
{
    std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", file, line, expression);
    std::fflush(stderr);
    std::abort();
}

} // namespace hx
