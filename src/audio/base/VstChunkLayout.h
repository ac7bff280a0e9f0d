#pragma once

namespace hx {

// The byte layout of this product's program and bank chunks, shared by the
// program store, the chunk converter and the factory bank generator. Every
// number is 4 bytes in native byte order, no gaps:
//   program (2524 bytes): int32 version, char[24] name, float32[624] plain values
//   bank version 2 (40388 bytes): int32 version, 16 programs
//   bank version 0 and 1 (20196 bytes): int32 version, 8 programs
// The product graph's parameter count is tied to PARAMETER_COUNT where both
// are visible (the converter's source).
namespace VstChunkLayout {

constexpr int VERSION = 2;
constexpr int PARAMETER_COUNT = 624;
constexpr int PROGRAM_COUNT = 16;
// Programs in a bank of version 0 or 1.
constexpr int OLD_PROGRAM_COUNT = 8;

constexpr int NAME_SIZE = 24; // terminator included
constexpr int MAX_NAME_LENGTH = NAME_SIZE - 1;
constexpr int VERSION_OFFSET = 0;
constexpr int NAME_OFFSET = 4;
constexpr int VALUES_OFFSET = NAME_OFFSET + NAME_SIZE;
constexpr int PROGRAM_CHUNK_SIZE = VALUES_OFFSET + 4 * PARAMETER_COUNT;
constexpr int BANK_PROGRAMS_OFFSET = 4;
constexpr int BANK_CHUNK_SIZE = BANK_PROGRAMS_OFFSET + PROGRAM_COUNT * PROGRAM_CHUNK_SIZE;
constexpr int OLD_BANK_CHUNK_SIZE = BANK_PROGRAMS_OFFSET + OLD_PROGRAM_COUNT * PROGRAM_CHUNK_SIZE;

// Ids whose meaning changed with version 2 ("LFO Type" and "Speed"): an
// upgraded program plays "Beat" at speed 0.
constexpr int LFO_TYPE_ID = 4;
constexpr int SPEED_ID = 5;

static_assert(PROGRAM_CHUNK_SIZE == 2524, "program chunk layout");
static_assert(OLD_BANK_CHUNK_SIZE == 20196, "bank chunk layout, versions 0 and 1");
static_assert(BANK_CHUNK_SIZE == 40388, "bank chunk layout, version 2");

} // namespace VstChunkLayout
} // namespace hx
