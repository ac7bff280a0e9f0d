#pragma once

#include "audio/base/ParameterMirror.h"
#include "gui/event/InfoLabelListener.h"
#include "gui/event/WaveControlListener.h"

#include <atomic>
#include <cstdint>

namespace hx {

struct SharedEditorState;

// The effect's side of the memory it shares with its editor process: the
// graph mirrors every stored value here, the information line's texts and
// the suspend and resume notices land here, and the editor process reads
// them. It stands in the editor's place for the graph and the Globals, so
// the instance behaves alike whether an editor process runs or not.
//
// Made with the instance (host loading thread). The writes come from any
// host thread, the audio thread included: they are lock-free stores into the
// mapping, nothing else. Nothing is ever read back from the mapping.
class EditorStateWriter final : public ParameterMirror, public InfoLabelListener, public WaveControlListener
{
public:
    EditorStateWriter();
    ~EditorStateWriter();
    EditorStateWriter(EditorStateWriter const&) = delete;
    EditorStateWriter& operator=(EditorStateWriter const&) = delete;

    // Any thread.
    void setParameter(int id, float value) override;
    // Host dispatcher threads. Temporary texts come only from the editor's
    // own controls, which live in the editor process.
    void infoLabelChanged(std::string const& text) override;
    void infoLabelShowTempText(std::string const& text) override;
    void infoLabelRevertTempText() override;
    // The audio thread: the editor process recomputes its own display.
    void waveDisplayChanged() override;
    // Host dispatcher thread, with suspend and resume.
    void pluginBypassed(bool bypassed) override;

    // The shared memory's file descriptor for the editor process, -1 when
    // the system gave none (the state then lives in ordinary memory and no
    // editor process can be started).
    int fileDescriptor() const { return m_fd; }
    SharedEditorState& state() const { return *m_state; }

private:
    int m_fd;
    SharedEditorState* m_state;
    bool m_mapped;
    // The counts and the text writers' lock live here, never in the shared
    // memory: the effect only stores into that, so an editor that writes
    // there cannot stop the texts or the values from reaching the next
    // editor.
    std::atomic<std::uint32_t> m_valueChanges;
    // Taken by a text writer; a second writer at the same moment drops its
    // text rather than wait (texts come from the host's dispatcher threads).
    std::atomic<bool> m_textWriter;
    std::uint32_t m_textSequence;
};

} // namespace hx
