#include "wrapper/vst/VstEditor.h"

#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"
#include "wrapper/vst/EditorStateWriter.h"
#include "wrapper/vst/VstPlugin.h"

#include <cstdint>
#include <cstdio>

namespace hx {

VstEditor::VstEditor(VstPlugin* plugin, EditorStateWriter* state, std::string editorProgram)
    : AEffEditor(nullptr)
    , m_plugin(plugin)
    , m_state(state)
    , m_editorProgram(std::move(editorProgram))
    , m_rect{0, 0, HEIGHT, WIDTH}
    , m_sequence(0)
{
}

VstEditor::~VstEditor()
{
    // The editor process holds nothing of the host's: it is killed and
    // reaped, never waited for.
    m_process.stop();
}

AudioEffect* VstEditor::getEffect()
{
    return nullptr;
}

bool VstEditor::getRect(ERect** rect)
{
    m_rect = ERect{0, 0, HEIGHT, WIDTH};
    if (rect != nullptr) {
        *rect = &m_rect;
    }
    return false;
}

bool VstEditor::ensureProcess()
{
    if (m_process.isRunning()) {
        return true;
    }
    if (m_state->fileDescriptor() < 0) {
        std::fprintf(stderr, "Swivelo: no editor: no shared memory for it.\n");
        return false;
    }
    // A new editor process numbers its edits from 1 again.
    m_state->state().appliedEditSequence.store(0, std::memory_order_release);
    std::string why;
    if (!m_process.start(m_editorProgram, m_state->fileDescriptor(), &why)) {
        std::fprintf(stderr, "Swivelo: no editor: %s.\n", why.c_str());
        return false;
    }
    m_sequence = 0;
    return true;
}

bool VstEditor::open(void* ptr)
{
    if (ptr == nullptr || !ensureProcess()) {
        return false;
    }
    std::uint64_t const window = reinterpret_cast<std::uintptr_t>(ptr);
    if (!m_process.send(EditorMessage::open(++m_sequence, window))) {
        std::fprintf(stderr, "Swivelo: no editor: the editor process does not answer.\n");
        m_process.stop();
        return false;
    }
    m_systemWindow = ptr;
    return true;
}

void VstEditor::close()
{
    m_systemWindow = nullptr;
    if (!m_process.isRunning()) {
        return;
    }
    // The host destroys its window once this returns: the editor must have
    // left it by then, or it goes with the window. An editor that does not
    // confirm in time is ended, which takes its window out at once.
    if (!m_process.send(EditorMessage::close(++m_sequence))) {
        m_process.stop();
        return;
    }
    auto const deadline = std::chrono::steady_clock::now() + CLOSE_TIMEOUT;
    while (true) {
        if (applyMessages(MAX_MESSAGES_PER_IDLE, true)) {
            return;
        }
        if (!m_process.isRunning()) {
            // It ended instead of answering: an editor whose host window was
            // destroyed under it leaves for a fresh process on the next open.
            return;
        }
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !m_process.waitReadable(left)) {
            break;
        }
    }
    std::fprintf(stderr, "Swivelo: the editor did not leave the host's window in time; it was ended.\n");
    m_process.stop();
}

bool VstEditor::isOpen()
{
    return m_systemWindow != nullptr;
}

void VstEditor::idle()
{
    applyMessages(MAX_MESSAGES_PER_IDLE, false);
}

bool VstEditor::applyMessages(int maxMessages, bool untilClosed)
{
    // One record more than a message holds, so an overlong one shows.
    unsigned char bytes[EditorMessage::BYTES + 1];
    for (int i = 0; i < maxMessages; ++i) {
        // The host may have been asked to close the effect from inside the
        // callback the last message made: stop calling it.
        if (m_plugin->isClosingForEditor()) {
            return false;
        }
        long const length = m_process.receive(bytes, sizeof bytes);
        if (length == 0) {
            return false;
        }
        if (length < 0) {
            // The editor process ended (crashed, or was killed): the host
            // carries on, and the next open starts a new one.
            m_process.stop();
            m_systemWindow = nullptr;
            return false;
        }
        EditorMessage message;
        EditorMessageError const error = decodeFromEditor(bytes, static_cast<std::size_t>(length), message);
        if (error != EditorMessageError::kAccepted) {
            std::fprintf(stderr, "Swivelo: a message from the editor was dropped: %s.\n", describe(error));
            continue;
        }
        if (message.type == EditorMessage::kClosed) {
            if (untilClosed) {
                return true;
            }
            continue;
        }
        m_plugin->applyEditorMessage(message);
    }
    return false;
}

} // namespace hx
