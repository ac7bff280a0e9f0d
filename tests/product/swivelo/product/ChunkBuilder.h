#pragma once

#include "audio/base/VstChunkLayout.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hxtest {

// Builds program and bank chunks byte by byte, independently of the store,
// in the layout the host keeps: int32 version, char[24] name, float[624].
namespace chunk {

typedef std::vector<unsigned char> Bytes;
namespace Layout = hx::VstChunkLayout;

inline void putInt32(Bytes& bytes, std::size_t at, std::int32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

inline std::int32_t getInt32(unsigned char const* at)
{
    std::int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline float getFloat(unsigned char const* at)
{
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A value for parameter `id` of program `seed` that no other (seed, id) gives.
inline float valueFor(int seed, int id)
{
    return static_cast<float>(seed) + static_cast<float>(id) / 1024.0f + 0.5f;
}

// A program chunk with distinct values; `name` bytes are copied raw (up to 24,
// so a name of 24 characters has no terminator).
inline Bytes program(std::int32_t version, std::string const& name, int seed)
{
    Bytes bytes(Layout::PROGRAM_CHUNK_SIZE, 0);
    putInt32(bytes, Layout::VERSION_OFFSET, version);
    std::memcpy(bytes.data() + Layout::NAME_OFFSET, name.data(),
                name.size() < std::size_t(Layout::NAME_SIZE) ? name.size() : std::size_t(Layout::NAME_SIZE));
    for (int id = 0; id < Layout::PARAMETER_COUNT; ++id) {
        float const value = valueFor(seed, id);
        std::memcpy(bytes.data() + Layout::VALUES_OFFSET + 4 * id, &value, sizeof value);
    }
    return bytes;
}

inline float value(Bytes const& program, int id)
{
    return getFloat(program.data() + Layout::VALUES_OFFSET + 4 * id);
}

inline std::string name(Bytes const& program)
{
    return std::string(
        reinterpret_cast<char const*>(program.data() + Layout::NAME_OFFSET),
        ::strnlen(reinterpret_cast<char const*>(program.data() + Layout::NAME_OFFSET), Layout::NAME_SIZE));
}

// A bank of `count` programs k with versions `programVersion(k)`, names "P<k>"
// and seed k.
template <typename VersionOf>
Bytes bank(std::int32_t version, int count, VersionOf programVersion)
{
    Bytes bytes(Layout::BANK_PROGRAMS_OFFSET, 0);
    putInt32(bytes, Layout::VERSION_OFFSET, version);
    for (int k = 0; k < count; ++k) {
        Bytes const p = program(programVersion(k), "P" + std::to_string(k), k);
        bytes.insert(bytes.end(), p.begin(), p.end());
    }
    return bytes;
}

inline Bytes bank(std::int32_t version, int count, std::int32_t programVersion)
{
    return bank(version, count, [programVersion](int) { return programVersion; });
}

inline Bytes programInBank(Bytes const& bank, int k)
{
    auto const begin = bank.begin() + Layout::BANK_PROGRAMS_OFFSET + k * Layout::PROGRAM_CHUNK_SIZE;
    return Bytes(begin, begin + Layout::PROGRAM_CHUNK_SIZE);
}

} // namespace chunk
} // namespace hxtest
