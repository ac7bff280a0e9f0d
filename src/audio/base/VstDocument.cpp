#include "audio/base/VstDocument.h"

#include "audio/base/AudioGraph.h"
#include "audio/base/Parameter.h"
#include "product/swivelo/product/GlobalConstants.h"
#include "product/swivelo/product/VstDocumentConverter.h"
#include "shared/HxAssert.h"
#include "utility/BundleLookup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include <sys/stat.h>

namespace hx {

namespace {

namespace Layout = VstChunkLayout;

} // namespace

VstDocument::VstDocument(Globals* globals, AudioGraph* audioGraph)
    : GlobalsProvider(globals)
    , m_audioGraph(audioGraph)
    , m_converter(new VstDocumentConverter(globals))
    , m_bank()
    , m_bankChunkInFile(nullptr)
    , m_fileBuffer(nullptr)
    , m_fileSize(0)
{
    // Sixteen programs of version 0, empty names, all values 0, in a current bank.
    std::memset(m_bank, 0, sizeof m_bank);
    std::int32_t const version = Layout::VERSION;
    std::memcpy(m_bank + Layout::VERSION_OFFSET, &version, sizeof version);

    // Without a resources folder there is no bank file to look for; "/" plus
    // the file name would be a file at the root of the file system.
    std::string const resources = GetBundleResourcesDir(gBundleRef);
    if (resources.empty()) {
        return;
    }
    std::string const path = resources + "/" + GlobalConstants::DEFAULT_VST_BANK_FILE;
    if (readFileBytes(path) != nullptr && m_fileSize > BANK_FILE_HEADER_SIZE) {
        m_bankChunkInFile = m_fileBuffer + BANK_FILE_HEADER_SIZE;
        // A refused file leaves the zeroed store; nobody is told.
        setBankChunk(m_bankChunkInFile, m_fileSize - BANK_FILE_HEADER_SIZE);
    }
    delete[] m_fileBuffer;
    m_fileBuffer = nullptr;
    m_bankChunkInFile = nullptr;
    m_fileSize = 0;
}

VstDocument::~VstDocument()
{
    delete m_converter;
    m_converter = nullptr;
    delete[] m_fileBuffer;
    m_fileBuffer = nullptr;
    m_bankChunkInFile = nullptr;
}

unsigned char* VstDocument::getProgramAddress(int index)
{
    hxassert(index >= 0 && index < Layout::PROGRAM_COUNT);
    return m_bank + Layout::BANK_PROGRAMS_OFFSET + index * Layout::PROGRAM_CHUNK_SIZE;
}

bool VstDocument::setProgramChunk(void const* data, int byteSize, int index)
{
    unsigned char* const program = getProgramAddress(index);
    return m_converter->setProgramChunk(data, byteSize, program, Layout::VERSION);
}

bool VstDocument::setBankChunk(void const* data, int byteSize)
{
    if (data == nullptr) {
        return false;
    }
    return m_converter->setBankChunk(data, byteSize, m_bank);
}

int VstDocument::getProgramChunk(void** data, int index)
{
    hxassert(data != 0);
    *data = getProgramAddress(index);
    return Layout::PROGRAM_CHUNK_SIZE;
}

int VstDocument::getBankChunk(void** data)
{
    hxassert(data != 0);
    *data = m_bank;
    return Layout::BANK_CHUNK_SIZE;
}

void VstDocument::setProgramName(int index, char const* name)
{
    char* const field = reinterpret_cast<char*>(getProgramAddress(index) + Layout::NAME_OFFSET);
    std::size_t const length = name == nullptr ? 0 : ::strnlen(name, Layout::MAX_NAME_LENGTH);
    // Zero behind the terminator too, so the same name always gives the same bytes.
    std::memset(field, 0, Layout::NAME_SIZE);
    if (length > 0) {
        std::memcpy(field, name, length);
    }
}

void VstDocument::getProgramName(int index, char* name)
{
    hxassert(name != 0);
    char const* const field = reinterpret_cast<char const*>(getProgramAddress(index) + Layout::NAME_OFFSET);
    // A loaded chunk may fill all 24 bytes without a terminator.
    std::size_t const length = ::strnlen(field, Layout::MAX_NAME_LENGTH);
    std::memcpy(name, field, length);
    name[length] = '\0';
}

void VstDocument::setParameter(int index, int id, float value)
{
    hxassert(id >= 0 && id < Layout::PARAMETER_COUNT);
    unsigned char* const program = getProgramAddress(index);
    std::memcpy(program + Layout::VALUES_OFFSET + 4 * id, &value, sizeof value);
    std::int32_t const version = Layout::VERSION;
    std::memcpy(program + Layout::VERSION_OFFSET, &version, sizeof version);
}

float VstDocument::getParameter(int index, int id)
{
    hxassert(id >= 0 && id < Layout::PARAMETER_COUNT);
    float value;
    std::memcpy(&value, getProgramAddress(index) + Layout::VALUES_OFFSET + 4 * id, sizeof value);
    return value;
}

int VstDocument::getParameterCount()
{
    return Layout::PARAMETER_COUNT;
}

void VstDocument::copyGraphToProgram(int index)
{
    hxassert(m_audioGraph != 0);
    for (int id = 0; id < Layout::PARAMETER_COUNT; ++id) {
        Parameter* const parameter = m_audioGraph->getParameter(id);
        if (parameter != nullptr) {
            setParameter(index, id, parameter->getPort()->getValue());
        }
    }
}

char* VstDocument::readFileBytes(std::string const& path)
{
    delete[] m_fileBuffer;
    m_fileBuffer = nullptr;
    m_fileSize = 0;

    // Only a regular file: a folder of that name opens as a stream too.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return nullptr;
    }
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file) {
        return nullptr;
    }
    file.seekg(0, std::ios::end);
    std::streamoff const end = file.tellg();
    file.seekg(0, std::ios::beg);
    if (!file || end <= 0) {
        return nullptr;
    }
    // Anything beyond the largest bank is never looked at, however large the file.
    int const size = static_cast<int>(std::min<std::streamoff>(end, MAX_BANK_FILE_SIZE));
    char* const buffer = new (std::nothrow) char[size];
    if (buffer == nullptr) {
        return nullptr;
    }
    file.read(buffer, size);
    // A file that shrank meanwhile: what was read is all there is.
    int const got = static_cast<int>(file.gcount());
    if (got <= 0) {
        delete[] buffer;
        return nullptr;
    }
    m_fileBuffer = buffer;
    m_fileSize = got;
    return m_fileBuffer;
}

void VstDocument::swapBytes(void* data, int size)
{
    hxassert(data != 0 || size <= 0);
    unsigned char* const bytes = static_cast<unsigned char*>(data);
    if (size > 1) {
        std::reverse(bytes, bytes + size);
    }
}

} // namespace hx
