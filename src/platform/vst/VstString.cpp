/*
 * Bounded copy into a host's text buffer: strnlen caps the length at destBytes - 1, so the
 * terminator always fits.
 */
#include "platform/vst/VstString.h"

#include <cstring>

namespace hx {

void vstCopyString(char* dest, char const* source, std::size_t destBytes)
{
    if (dest == nullptr || destBytes == 0) {
        return;
    }
    std::size_t const length = source != nullptr ? strnlen(source, destBytes - 1) : 0;
    if (length > 0) {
        std::memmove(dest, source, length);
    }
    dest[length] = '\0';
}

} // namespace hx
