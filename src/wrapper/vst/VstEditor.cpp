#include "wrapper/vst/VstEditor.h"

#include "gui/AudioEditor.h"
#include "gui/base/ToolkitThread.h"
#include "gui/base/WxApplication.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/HxAssert.h"
#include "wrapper/vst/WaveDisplayRelay.h"

#include <gtk/gtk.h>
#include <wx/app.h>

namespace hx {

VstEditor::VstEditor(Globals*, AudioEditor* audioEditor, WaveDisplayRelay* relay, Plugin* graph)
    : AEffEditor(nullptr)
    , m_rect{0, 0, 0, 0}
    , m_audioEditor(audioEditor)
{
    hxassert(m_audioEditor != 0);
    // The work every idle does lives with the editor, not with this bridge:
    // the bridge goes with the effect, possibly on another thread, while the
    // editor, the graph and the relay go together on the toolkit's thread.
    // A host that runs the toolkit itself may never call effEditIdle; the
    // editor then runs this work on the toolkit's own idle.
    struct BlockClock
    {
        std::uint64_t seenBlockCount = 0;
        std::chrono::steady_clock::time_point changed = std::chrono::steady_clock::now();
    };
    m_audioEditor->setIdleWork([graph, relay, clock = BlockClock()]() mutable {
        if (graph != nullptr) {
            // Waveforms are recomputed on the processing path. A host that
            // shows the editor before it processes, or keeps the effect
            // suspended while its dialog is open, would leave the drawn curve
            // behind the edited points: while no block comes, the idle does it.
            auto const now = std::chrono::steady_clock::now();
            std::uint64_t const blocks = graph->getPreProcessCount();
            if (blocks != clock.seenBlockCount) {
                clock.seenBlockCount = blocks;
                clock.changed = now;
            } else if (now - clock.changed >= QUIET_BEFORE_IDLE_RECOMPUTATION) {
                graph->recomputeWhenIdle();
            }
        }
        if (relay != nullptr) {
            relay->deliverPending();
        }
    });
}

VstEditor::~VstEditor() {}

AudioEffect* VstEditor::getEffect()
{
    // The bridge is made without an effect; nothing asks it for one.
    return nullptr;
}

bool VstEditor::getRect(ERect** rect)
{
    m_rect.top = 0;
    m_rect.left = 0;
    m_rect.bottom = static_cast<int16_t>(m_audioEditor->getHeight());
    m_rect.right = static_cast<int16_t>(m_audioEditor->getWidth());
    if (rect != nullptr) {
        *rect = &m_rect;
    }
    return false;
}

bool VstEditor::open(void* ptr)
{
    if (ptr == nullptr) {
        return false;
    }
    m_systemWindow = ptr;
    bool const opened = m_audioEditor->open(ptr);
    if (!opened) {
        // Nothing is shown in the host's window: stay closed.
        m_systemWindow = nullptr;
    }
    return opened;
}

void VstEditor::close()
{
    m_systemWindow = nullptr;
    m_audioEditor->close();
}

bool VstEditor::isOpen()
{
    return m_systemWindow != nullptr;
}

void VstEditor::idle()
{
    // A host idling from another thread: the toolkit runs on its own thread,
    // and nothing here may be done from this one.
    if (!ToolkitThread::isCurrent()) {
        return;
    }
    ToolkitThread::runPending();
    // The editor runs the idle work above, takes what other threads stored
    // for it, then the toolkit paints and handles input. A host that runs
    // the toolkit, or any GLib loop (Qt's is one), runs its events in its
    // own loop and is calling us from inside it: iterations nested here
    // would run the host's own timers and events inside its idle call, and
    // could shut the toolkit down under us when the host quits meanwhile.
    m_audioEditor->idle();
    if (!WxApplication::isJoined() && g_main_depth() == 0) {
        pumpToolkit(MAX_IDLE_ITERATIONS);
    }
}

int VstEditor::pumpToolkit(int maxIterations)
{
    if (wxTheApp == nullptr) {
        return 0;
    }
    int iterations = 0;
    while (iterations < maxIterations && gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
        ++iterations;
    }
    // An event run above may have shut the toolkit down.
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessPendingEvents();
    }
    return iterations;
}

} // namespace hx
