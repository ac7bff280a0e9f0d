#pragma once

#include <wx/thread.h>

#include <atomic>

namespace hx {

// A value for a window that may arrive on any thread (host automation, the
// audio thread, a program change off the user-interface thread), handed to
// the toolkit thread, which alone touches windows. Lock-free and
// allocation-free, so the audio thread may store.
//
// The rule: the newest value wins. A value from another thread is stored and
// flagged, and the toolkit thread applies it at its next idle; a later one
// replaces it. A value set on the toolkit thread is applied at once and
// clears any older pending one, so that idle never brings back a value from
// before it.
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
    // Any thread. The toolkit thread drops what is pending (it is older) and
    // applies `value` at once through `apply`; any other thread stores it
    // for the toolkit thread. A store from another thread that lands after
    // the drop is newer and stays pending.
    template <typename Apply>
    void applyOrStore(float value, Apply apply)
    {
        if (!wxThread::IsMain()) {
            store(value);
            return;
        }
        m_pending.store(false, std::memory_order_relaxed);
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
