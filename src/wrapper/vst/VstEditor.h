#pragma once

#include "platform/vst/AEffEditor.h"
#include "platform/vst/ERect.h"

#include <chrono>
#include <cstdint>

namespace hx {

class AudioEditor;
class Globals;
class Plugin;
class WaveDisplayRelay;

// The editor object the host's editor requests reach: it passes size, open and
// close on to the product editor, which does the real work, and on idle runs
// the toolkit's pending events (a Linux host runs its own X loop, never the
// toolkit's) and hands on the repaints the processing thread asked for.
// It owns neither the editor nor the relay.
//
// All operations: host user-interface thread.
class VstEditor : public AEffEditor
{
public:
    // Toolkit iterations one idle runs at most, so a flood of events cannot
    // hold the host's user-interface thread.
    static constexpr int MAX_IDLE_ITERATIONS = 64;

    // relay may be null (no waveform notices to hand on).
    // How long no block may have come before the idle recomputes the
    // waveforms itself: longer than any host's block at any sample rate a
    // host uses, short enough that a drawn point's curve follows the pointer.
    static constexpr std::chrono::milliseconds QUIET_BEFORE_IDLE_RECOMPUTATION{100};

    // relay may be null (no waveform notices to hand on); graph may be null
    // (no waveforms recomputed on the idle).
    VstEditor(Globals* globals, AudioEditor* audioEditor, WaveDisplayRelay* relay = nullptr, Plugin* graph = nullptr);
    ~VstEditor() override;

    AudioEffect* getEffect() override;
    // Stores the editor's full rectangle (top 0, left 0, bottom its height,
    // right its width) where rect points; answers false, as the host reads
    // the rectangle through the pointer.
    bool getRect(ERect** rect) override;
    // ptr is the host's X11 window; a null one is refused.
    bool open(void* ptr) override;
    void close() override;
    bool isOpen() override;
    void idle() override;

    // Runs at most maxIterations of the toolkit's pending events, then its own
    // pending events; returns the iterations run. Does nothing before the
    // toolkit has started.
    static int pumpToolkit(int maxIterations);

private:
    ERect m_rect;
    AudioEditor* m_audioEditor;
};

} // namespace hx
