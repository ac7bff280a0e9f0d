#include "presets/Hash.h"

#include <cstdint>

namespace hx {

int Hash::hash(char const* bytes, int length)
{
    if (bytes == nullptr || length <= 0)
        return 0;
    // h = b0 * 2^7, then h = h * 100003 XOR bi for every byte (b0 once more),
    // then h XOR n. Unsigned arithmetic wraps where signed would overflow.
    auto widened = [](char c) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    };
    std::uint32_t h = widened(bytes[0]) << 7;
    for (int i = 0; i < length; ++i)
        h = (h * 100003u) ^ widened(bytes[i]);
    h ^= static_cast<std::uint32_t>(length);
    return static_cast<std::int32_t>(h);
}

} // namespace hx
