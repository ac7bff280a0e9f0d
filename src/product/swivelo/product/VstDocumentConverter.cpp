#include "product/swivelo/product/VstDocumentConverter.h"

#include "product/swivelo/product/Plugin.h"
#include "shared/HxAssert.h"

#include <cstdint>
#include <cstring>

namespace hx {

namespace Layout = VstChunkLayout;

// A chunk holds one plain value per parameter of the graph, by id.
static_assert(Layout::PARAMETER_COUNT == Plugin::PARAMETER_COUNT, "one chunk value per graph parameter");
static_assert(sizeof(float) == 4 && sizeof(std::int32_t) == 4, "chunk numbers are 4 bytes wide");

namespace {

typedef unsigned char Byte;

std::int32_t readInt32(Byte const* at)
{
    std::int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void writeInt32(Byte* at, std::int32_t value)
{
    std::memcpy(at, &value, sizeof value);
}

Byte* programInBank(Byte* bank, int index)
{
    return bank + Layout::BANK_PROGRAMS_OFFSET + index * Layout::PROGRAM_CHUNK_SIZE;
}

// The name travels up to its terminator, at most 23 characters; everything
// behind it is zero, so one state always gives the same bytes.
void boundName(Byte* program)
{
    char* name = reinterpret_cast<char*>(program + Layout::NAME_OFFSET);
    std::size_t const length = ::strnlen(name, Layout::MAX_NAME_LENGTH);
    std::memset(name + length, 0, Layout::NAME_SIZE - length);
}

// One step up the version chain on a private program copy; false for a
// version that has no next step.
bool upgradeProgramOneStep(Byte* program)
{
    switch (readInt32(program + Layout::VERSION_OFFSET)) {
    case 0:
        writeInt32(program + Layout::VERSION_OFFSET, 1);
        boundName(program);
        return true;
    case 1: {
        writeInt32(program + Layout::VERSION_OFFSET, 2);
        boundName(program);
        float const zero = 0.0f;
        std::memcpy(program + Layout::VALUES_OFFSET + 4 * Layout::LFO_TYPE_ID, &zero, sizeof zero);
        std::memcpy(program + Layout::VALUES_OFFSET + 4 * Layout::SPEED_ID, &zero, sizeof zero);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Private copies the conversions work on: the source may be the destination
// itself, and a chunk restore must not fail on (or throw for) lack of heap.
struct VstDocumentConverter::Scratch
{
    Byte program[Layout::PROGRAM_CHUNK_SIZE];
    Byte bank[Layout::BANK_CHUNK_SIZE];
    Byte next[Layout::BANK_CHUNK_SIZE];
};

VstDocumentConverter::VstDocumentConverter(Globals* globals)
    : GlobalsProvider(globals)
    , m_scratch(new Scratch())
{
}

VstDocumentConverter::~VstDocumentConverter()
{
    delete m_scratch;
    m_scratch = nullptr;
}

int VstDocumentConverter::getBankChunkSize(int version)
{
    switch (version) {
    case 0:
    case 1:
        return Layout::OLD_BANK_CHUNK_SIZE;
    case 2:
        return Layout::BANK_CHUNK_SIZE;
    default:
        return 0;
    }
}

bool VstDocumentConverter::setProgramChunk(void const* source, int sourceSize, void* destination, int targetVersion)
{
    if (targetVersion < 0 || targetVersion > Layout::VERSION) {
        hxassert(false);
    }
    if (source == nullptr || sourceSize < Layout::PROGRAM_CHUNK_SIZE) {
        return false;
    }
    // Every step works on this copy; only the last one writes the destination.
    Byte* const program = m_scratch->program;
    std::memcpy(program, source, Layout::PROGRAM_CHUNK_SIZE);
    for (;;) {
        std::int32_t const version = readInt32(program + Layout::VERSION_OFFSET);
        if (version == targetVersion) {
            std::memcpy(destination, program, Layout::PROGRAM_CHUNK_SIZE);
            return true;
        }
        if (version > targetVersion || !upgradeProgramOneStep(program)) {
            return false;
        }
    }
}

bool VstDocumentConverter::setBankChunk(void const* source, int sourceSize, void* destination)
{
    if (source == nullptr || sourceSize < Layout::BANK_PROGRAMS_OFFSET) {
        return false;
    }
    Byte const* const sourceBytes = static_cast<Byte const*>(source);
    int const size = getBankChunkSize(readInt32(sourceBytes + Layout::VERSION_OFFSET));
    if (size == 0 || sourceSize < size) {
        return false;
    }
    Byte* const bank = m_scratch->bank;
    Byte* const next = m_scratch->next;
    std::memcpy(bank, sourceBytes, static_cast<size_t>(size));
    for (;;) {
        switch (readInt32(bank + Layout::VERSION_OFFSET)) {
        case 2:
            // The programs of a current bank are taken as they stand; their
            // own version fields are neither read nor converted.
            std::memcpy(destination, bank, Layout::BANK_CHUNK_SIZE);
            return true;
        case 0: {
            std::memset(next, 0, Layout::OLD_BANK_CHUNK_SIZE);
            writeInt32(next + Layout::VERSION_OFFSET, 1);
            for (int k = 0; k < Layout::OLD_PROGRAM_COUNT; ++k) {
                if (!setProgramChunk(programInBank(bank, k), Layout::PROGRAM_CHUNK_SIZE, programInBank(next, k), 1)) {
                    return false;
                }
            }
            std::memcpy(bank, next, Layout::OLD_BANK_CHUNK_SIZE);
            break;
        }
        case 1: {
            // Eight programs fill sixteen slots: the old bank appears twice.
            std::memset(next, 0, Layout::BANK_CHUNK_SIZE);
            writeInt32(next + Layout::VERSION_OFFSET, 2);
            for (int k = 0; k < Layout::OLD_PROGRAM_COUNT; ++k) {
                for (int slot : {k, k + Layout::OLD_PROGRAM_COUNT}) {
                    if (!setProgramChunk(programInBank(bank, k), Layout::PROGRAM_CHUNK_SIZE, programInBank(next, slot),
                                         Layout::VERSION)) {
                        return false;
                    }
                }
            }
            std::memcpy(bank, next, Layout::BANK_CHUNK_SIZE);
            break;
        }
        default:
            return false;
        }
    }
}

} // namespace hx
