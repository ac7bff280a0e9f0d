#include "wrapper/vst/EditorStateWriter.h"

#include "wrapper/channel/HighDescriptor.h"
#include "wrapper/channel/SharedEditorState.h"
#include "wrapper/vst/EffectLog.h"

#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace hx {

namespace {

// An anonymous, sealed memory file: no name anywhere in the file system, and
// its size fixed, so the editor process can neither shrink it under our
// mapping (which would fault the host on its next write) nor grow it. Never
// on a standard stream's number, where the host's writes would land in it.
int makeSharedMemory(std::size_t bytes)
{
    int const fd = HighDescriptor::moveUp(memfd_create("swivelo-editor-state", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (fd < 0) {
        return -1;
    }
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0 ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

EditorStateWriter::EditorStateWriter()
    : m_fd(makeSharedMemory(sizeof(SharedEditorState)))
    , m_state(nullptr)
    , m_mapped(false)
    , m_valueChanges(0)
    , m_textWriter(false)
    , m_textSequence(0)
{
    if (m_fd >= 0) {
        void* const memory = mmap(nullptr, sizeof(SharedEditorState), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (memory != MAP_FAILED) {
            m_state = new (memory) SharedEditorState;
            m_mapped = true;
        } else {
            close(m_fd);
            m_fd = -1;
        }
    }
    if (m_state == nullptr) {
        EffectLog::line("no shared memory for the editor; the editor cannot open.");
        m_state = new SharedEditorState;
    }
    m_state->initialize();
}

EditorStateWriter::~EditorStateWriter()
{
    if (m_mapped) {
        munmap(m_state, sizeof(SharedEditorState));
    } else {
        delete m_state;
    }
    if (m_fd >= 0) {
        close(m_fd);
    }
}

void EditorStateWriter::setParameter(int id, float value)
{
    m_state->storeValue(id, value, m_valueChanges.fetch_add(1, std::memory_order_relaxed) + 1);
}

void EditorStateWriter::infoLabelChanged(std::string const& text)
{
    bool expected = false;
    if (!m_textWriter.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
        return;
    }
    m_textSequence += 2;
    m_state->storeText(text, m_textSequence);
    m_textWriter.store(false, std::memory_order_release);
}

void EditorStateWriter::infoLabelShowTempText(std::string const&) {}

void EditorStateWriter::infoLabelRevertTempText() {}

void EditorStateWriter::waveDisplayChanged() {}

void EditorStateWriter::pluginBypassed(bool bypassed)
{
    m_state->storeBypassed(bypassed);
}

} // namespace hx
