#pragma once

#include "gui/base/ToolkitThread.h"

#include <atomic>

namespace hx {

// A control's value that arrived on a thread other than the toolkit's (host
// automation, the audio thread): stored here with a flag, and applied by the
// toolkit thread when it next handles the control's idle event. Lock-free and
// allocation-free, so the audio thread may store.
class PendingValue
{
public:
    // Any thread. A later store replaces an earlier one not yet taken.
    void store(float value)
    {
        m_value.store(value, std::memory_order_relaxed);
        m_pending.store(true, std::memory_order_release);
    }
    // Toolkit thread. True and the latest value when one is pending. A store
    // racing with the take may be applied twice; the value is the same.
    bool take(float& value)
    {
        if (!m_pending.exchange(false, std::memory_order_acquire)) {
            return false;
        }
        value = m_value.load(std::memory_order_relaxed);
        return true;
    }
    // Any thread. The toolkit thread applies `value` at once through
    // `apply`; any other thread stores it for the toolkit thread.
    template <typename Apply>
    void applyOrStore(float value, Apply apply)
    {
        if (!ToolkitThread::isCurrent()) {
            store(value);
            return;
        }
        apply(value);
    }
    // Toolkit thread. Applies the pending value, if any, through `apply`.
    template <typename Apply>
    void applyPending(Apply apply)
    {
        float value = 0.0f;
        if (take(value)) {
            apply(value);
        }
    }
    // Any thread.
    bool isPending() const { return m_pending.load(std::memory_order_acquire); }

private:
    std::atomic<float> m_value{0.0f};
    std::atomic<bool> m_pending{false};
};

} // namespace hx
