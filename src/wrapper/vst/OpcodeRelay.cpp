#include "wrapper/vst/OpcodeRelay.h"

#include "gui/base/ToolkitThread.h"

#include <thread>

namespace hx {

OpcodeRelay::OpcodeRelay(OpcodeListener* target)
    : m_target(target)
    , m_deliveries(0)
{
}

void OpcodeRelay::onOpcode(OpcodeEvent& event)
{
    // Counted before the target is read: detach() either sees this delivery
    // and waits for it, or this delivery sees the target already gone.
    m_deliveries.fetch_add(1);
    if (OpcodeListener* const target = m_target.load()) {
        target->onOpcode(event);
    }
    m_deliveries.fetch_sub(1);
}

void OpcodeRelay::detach()
{
    m_target.store(nullptr);
    if (ToolkitThread::isCurrent()) {
        // Deliveries run on this thread only: none is in progress below us
        // that could still use the target after we return.
        return;
    }
    // A delivery is one host call (automate, begin or end edit): short.
    while (m_deliveries.load() != 0) {
        std::this_thread::yield();
    }
}

} // namespace hx
