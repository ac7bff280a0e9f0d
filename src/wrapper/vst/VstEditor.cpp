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
    , m_relay(relay)
    , m_graph(graph)
    , m_seenBlockCount(0)
    , m_blockCountChanged(std::chrono::steady_clock::now())
{
    hxassert(m_audioEditor != 0);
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
    if (m_graph != nullptr) {
        // Waveforms are recomputed on the processing path. A host that
        // shows the editor before it processes (an offline host's dialog,
        // a stopped transport in some hosts) would leave the drawn curve
        // behind the edited points: while no block comes, the idle does it.
        auto const now = std::chrono::steady_clock::now();
        std::uint64_t const blocks = m_graph->getPreProcessCount();
        if (blocks != m_seenBlockCount) {
            m_seenBlockCount = blocks;
            m_blockCountChanged = now;
        } else if (now - m_blockCountChanged >= QUIET_BEFORE_IDLE_RECOMPUTATION) {
            m_graph->recomputeWhenIdle();
        }
    }
    if (m_relay != nullptr) {
        m_relay->deliverPending();
    }
    // The editor takes what other threads stored for it, then the toolkit
    // paints and handles input. A host that runs the toolkit itself runs its
    // events in its own loop: iterations nested in its idle call could
    // re-enter it (close its dialog in the middle of the callback, say).
    m_audioEditor->idle();
    if (!WxApplication::isJoined()) {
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
    wxTheApp->ProcessPendingEvents();
    return iterations;
}

} // namespace hx
