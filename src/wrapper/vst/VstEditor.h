#pragma once

#include "platform/vst/AEffEditor.h"
#include "platform/vst/ERect.h"
#include "wrapper/vst/EditorProcess.h"

#include <chrono>
#include <string>

namespace hx {

class EditorStateWriter;
class VstPlugin;

// The editor as the host sees it. The editor itself runs in a process of its
// own (the host's process gets no toolkit, no OpenGL and no thread of ours):
// this bridge starts that process on the first open, tells it which host
// window to go into and when to leave it, and on the host's idle applies the
// edits the editor sent. The process stays between a close and the next open,
// so the editor reopens at once and as it was left; it ends with the effect.
//
// Host user-interface thread (whatever thread the host opens, closes and
// idles the editor on). Never the audio thread.
class VstEditor : public AEffEditor
{
public:
    // The editor's size: its background image.
    static constexpr int WIDTH = 499;
    static constexpr int HEIGHT = 669;
    // How long a close waits for the editor to leave the host's window before
    // it ends the editor process instead: hosts destroy their window right
    // after the close, and our window must not be in it then.
    static constexpr std::chrono::milliseconds CLOSE_TIMEOUT{500};
    // Editor messages one idle applies at most, so a flood cannot hold the
    // host's user-interface thread; the rest wait for the next idle.
    static constexpr int MAX_MESSAGES_PER_IDLE = 1024;

    // editorProgram: the editor executable's path.
    VstEditor(VstPlugin* plugin, EditorStateWriter* state, std::string editorProgram);
    ~VstEditor() override;

    AudioEffect* getEffect() override;
    // Stores the editor's full rectangle (top 0, left 0, bottom its height,
    // right its width) where rect points; answers false, as the host reads
    // the rectangle through the pointer.
    bool getRect(ERect** rect) override;
    // ptr is the host's X11 window; a null one is refused, and so is an open
    // when the editor process cannot start (one line on standard error says
    // why).
    bool open(void* ptr) override;
    void close() override;
    bool isOpen() override;
    void idle() override;

    // For tests: the editor process, -1 when none runs.
    long getEditorProcessId() const { return m_process.pid(); }

private:
    bool ensureProcess();
    // Applies what the editor sent; stops at a Closed when untilClosed.
    // True when a Closed came.
    bool applyMessages(int maxMessages, bool untilClosed);

    VstPlugin* m_plugin;
    EditorStateWriter* m_state;
    std::string m_editorProgram;
    EditorProcess m_process;
    ERect m_rect;
    std::uint32_t m_sequence;
};

} // namespace hx
