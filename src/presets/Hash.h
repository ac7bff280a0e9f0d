#pragma once

namespace hx {

// Checksum that travels with every preset of the exchange; the library also
// uses it as the id of every preset that came through the exchange.
class Hash
{
public:
    // Any thread. Each byte counts as a signed 8-bit value; all arithmetic is
    // modulo 2^32, so the result is the same on every platform. No bytes (or
    // a negative length) hash to 0.
    static int hash(char const* bytes, int length);
};

} // namespace hx
