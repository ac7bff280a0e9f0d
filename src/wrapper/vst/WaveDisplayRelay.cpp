/*
 * Carries waveform-change notices across threads through one atomic flag: the processing thread
 * only sets it, and deliverPending later clears it and notifies the target, while bypass notices
 * pass straight through.
 */
#include "wrapper/vst/WaveDisplayRelay.h"

namespace hx {

WaveDisplayRelay::WaveDisplayRelay(WaveControlListener* target)
    : m_target(target)
    , m_pending(false)
{
}

WaveDisplayRelay::~WaveDisplayRelay() {}

void WaveDisplayRelay::waveDisplayChanged()
{
    m_pending.store(true, std::memory_order_release);
}

void WaveDisplayRelay::pluginBypassed(bool bypassed)
{
    if (m_target != nullptr) {
        m_target->pluginBypassed(bypassed);
    }
}

bool WaveDisplayRelay::deliverPending()
{
    if (!m_pending.exchange(false, std::memory_order_acq_rel)) {
        return false;
    }
    if (m_target != nullptr) {
        m_target->waveDisplayChanged();
    }
    return true;
}

} // namespace hx
