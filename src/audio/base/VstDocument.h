#pragma once

#include "audio/base/VstChunkLayout.h"
#include "shared/GlobalsProvider.h"

namespace hx {

class AudioGraph;
class Globals;
class VstDocumentConverter;

// The program store of one plug-in instance: 16 programs, each a name and the
// plain values of all 624 parameters, held in exactly the layout of a current
// bank chunk, so a chunk handed to the host is an address inside the store.
// It starts with the factory programs of the bank file in the bundle's
// resources folder, or zeroed without one. Chunks of older versions go
// through the product's converter, made once with the store.
//
// Host dispatcher thread only; no locks. Program indices (0..15) and parameter
// ids (0..623) are the caller's to keep in range: a wrong one is a
// programming error.
class VstDocument : public GlobalsProvider
{
public:
    // A bank file is a 160-byte header, skipped unread, then a bank chunk.
    static constexpr int BANK_FILE_HEADER_SIZE = 160;
    // The largest bank file we ever need to read.
    static constexpr int MAX_BANK_FILE_SIZE = BANK_FILE_HEADER_SIZE + VstChunkLayout::BANK_CHUNK_SIZE;

    // Loads the default bank file of the plug-in's bundle (gBundleRef must
    // have been looked up by InitMachOLibrary, or the store starts zeroed).
    VstDocument(Globals* globals, AudioGraph* audioGraph);
    virtual ~VstDocument();
    VstDocument(VstDocument const&) = delete;
    VstDocument& operator=(VstDocument const&) = delete;

    // Writes a program chunk of any known version, `byteSize` bytes long,
    // into slot `index`, converted to the current version. False, with the
    // slot unchanged, for a null, short or unknown chunk.
    bool setProgramChunk(void const* data, int byteSize, int index);
    // The same for a whole bank over the whole store.
    bool setBankChunk(void const* data, int byteSize);

    // `*data` points into the live store: valid while the store lives, its
    // bytes change with any later store or load. Return the size in bytes.
    int getProgramChunk(void** data, int index);
    int getBankChunk(void** data);

    // Names keep at most 23 characters; a null name counts as empty.
    void setProgramName(int index, char const* name);
    // Writes at most 23 characters and the terminator: `name` holds 24 bytes.
    void getProgramName(int index, char* name);

    // Plain values. A value written here is one the graph holds now, so the
    // slot becomes a current-version program: handed back as a chunk, it is
    // not upgraded again (which would reset "LFO Type" and "Speed").
    void setParameter(int index, int id, float value);
    float getParameter(int index, int id);
    int getParameterCount();

    // Stores the value of every registered parameter of the graph into slot
    // `index`, id by id (what the shell does before a program change or a
    // chunk is handed out).
    void copyGraphToProgram(int index);

    // Reads the file (at most MAX_BANK_FILE_SIZE bytes of it) into a new byte
    // array kept in m_fileBuffer and returns it; its length is in m_fileSize.
    // Null when the file cannot be opened or read.
    char* readFileBytes(std::string const& path);

    // Reverses `size` bytes in place.
    void swapBytes(void* data, int size);

private:
    unsigned char* getProgramAddress(int index);

    AudioGraph* m_audioGraph;
    VstDocumentConverter* m_converter;
    alignas(4) unsigned char m_bank[VstChunkLayout::BANK_CHUNK_SIZE];
    char* m_bankChunkInFile;
    char* m_fileBuffer;
    int m_fileSize;
};

} // namespace hx
