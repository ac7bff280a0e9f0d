#pragma once

#include "audio/base/VstChunkLayout.h"
#include "shared/GlobalsProvider.h"

namespace hx {

class Globals;

// Brings program and bank chunks of the older versions 0 and 1 up to the
// current version (the layout is in VstChunkLayout) and refuses every other
// version. The program store makes one when it is built and keeps it: the
// converter's scratch (two banks and a program, about 80 KB) is allocated
// once here instead of on the caller's stack, since hosts call chunk
// restores from threads with small stacks.
//
// A chunk comes from the host or a file, so it may sit at any address and be
// shorter than it claims: it is only read with memcpy and only after its
// byte count has been checked against what its version needs.
//
// Host dispatcher thread only (through the store); no locks.
class VstDocumentConverter : public GlobalsProvider
{
public:
    explicit VstDocumentConverter(Globals* globals);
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
    struct Scratch;

    Scratch* m_scratch;
};

} // namespace hx
