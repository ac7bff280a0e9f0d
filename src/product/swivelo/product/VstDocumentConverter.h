#pragma once

#include "shared/GlobalsProvider.h"

namespace hx {

class Globals;
class VstDocument;

// Brings program and bank chunks of the older versions 0 and 1 up to the
// current version and writes them into the program store; refuses every other
// version. Built on the stack by the store for one call.
//
// Chunk layout, every number 4 bytes in native byte order, no gaps:
//   program (2524 bytes): int32 version, char[24] name, float32[624] plain values
//   bank version 2 (40388 bytes): int32 version, 16 programs
//   bank version 0 and 1 (20196 bytes): int32 version, 8 programs
// A chunk comes from the host or a file, so it may sit at any address and be
// shorter than it claims: it is only read with memcpy and only after its
// byte count has been checked against what its version needs.
class VstDocumentConverter : public GlobalsProvider
{
public:
    static constexpr int VERSION = 2;
    static constexpr int PARAMETER_COUNT = 624;
    static constexpr int PROGRAM_COUNT = 16;
    // Programs in a bank of version 0 or 1.
    static constexpr int OLD_PROGRAM_COUNT = 8;

    static constexpr int NAME_SIZE = 24; // terminator included
    static constexpr int MAX_NAME_LENGTH = NAME_SIZE - 1;
    static constexpr int VERSION_OFFSET = 0;
    static constexpr int NAME_OFFSET = 4;
    static constexpr int VALUES_OFFSET = NAME_OFFSET + NAME_SIZE;
    static constexpr int PROGRAM_CHUNK_SIZE = VALUES_OFFSET + 4 * PARAMETER_COUNT;
    static constexpr int BANK_PROGRAMS_OFFSET = 4;
    static constexpr int BANK_CHUNK_SIZE = BANK_PROGRAMS_OFFSET + PROGRAM_COUNT * PROGRAM_CHUNK_SIZE;
    static constexpr int OLD_BANK_CHUNK_SIZE = BANK_PROGRAMS_OFFSET + OLD_PROGRAM_COUNT * PROGRAM_CHUNK_SIZE;

    // Ids whose meaning changed with version 2 ("LFO Type" and "Speed"): an
    // upgraded program plays "Beat" at speed 0.
    static constexpr int LFO_TYPE_ID = 4;
    static constexpr int SPEED_ID = 5;

    VstDocumentConverter(Globals* globals, VstDocument* document);
    virtual ~VstDocumentConverter();
    VstDocumentConverter(VstDocumentConverter const&) = delete;
    VstDocumentConverter& operator=(VstDocumentConverter const&) = delete;

    // Converts the program chunk at `source` (`sourceSize` bytes available) to
    // `targetVersion` (0, 1 or 2) and writes the 2524 result bytes to
    // `destination`. False, with `destination` untouched, for a null or short
    // chunk or a version that cannot be brought to the target. `source` and
    // `destination` may overlap (a host may hand back our own chunk address).
    bool setProgramChunk(void const* source, int sourceSize, void* destination, int targetVersion);

    // Converts the bank chunk at `source` to version 2 and writes the 40388
    // result bytes to `destination`; false, with `destination` untouched, for
    // a null chunk, a chunk shorter than its version needs (20196 bytes for
    // versions 0 and 1, 40388 for version 2), an unknown version, or an older
    // bank holding a program that cannot be converted.
    bool setBankChunk(void const* source, int sourceSize, void* destination);

    // Bytes a bank chunk of `version` holds; 0 for a version not known here.
    static int getBankChunkSize(int version);

private:
    VstDocument* m_document;
};

} // namespace hx
