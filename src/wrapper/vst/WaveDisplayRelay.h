#pragma once

#include "gui/event/WaveControlListener.h"

#include <atomic>

namespace hx {

// Stands between the graph and the product editor's waveform notices. A
// recomputed waveform is announced on the processing thread, where no window
// may be touched: the relay only sets a flag there, and the editor bridge's
// idle, on the toolkit thread, hands the notice on. The bypass notices come
// from the host's dispatcher with suspend and resume and pass straight on.
class WaveDisplayRelay : public WaveControlListener
{
public:
    // Host loading thread. target may be null (an editor without a waveform).
    explicit WaveDisplayRelay(WaveControlListener* target);
    // Host dispatcher thread, with the instance.
    virtual ~WaveDisplayRelay();
    WaveDisplayRelay(WaveDisplayRelay const&) = delete;
    WaveDisplayRelay& operator=(WaveDisplayRelay const&) = delete;

    // Processing thread: stores the request, nothing else.
    void waveDisplayChanged() override;
    // Host dispatcher thread.
    void pluginBypassed(bool bypassed) override;

    // Toolkit thread: passes a pending repaint request on to the target;
    // true when there was one.
    bool deliverPending();
    bool isPending() const { return m_pending.load(std::memory_order_acquire); }

private:
    WaveControlListener* m_target;
    std::atomic<bool> m_pending;
};

} // namespace hx
