#pragma once

#include "gui/event/OpcodeListener.h"

#include <atomic>

namespace hx {

// Stands between the graph and the effect for the editor's edit events. A
// host may close the effect on any thread while the editor is still on
// screen; the graph and the editor then outlive the effect until the
// toolkit's thread takes them down, and input already queued for the editor
// runs first. Detached, the relay lets those edits end here instead of in the
// freed effect.
class OpcodeRelay final : public OpcodeListener
{
public:
    // Host loading thread.
    explicit OpcodeRelay(OpcodeListener* target);
    OpcodeRelay(OpcodeRelay const&) = delete;
    OpcodeRelay& operator=(OpcodeRelay const&) = delete;

    // Toolkit thread, inside an edit.
    void onOpcode(OpcodeEvent& event) override;

    // Any thread (the host's closing one). Once it returns, no event reaches
    // the target any more: an event already being delivered on the toolkit's
    // thread is waited for, unless that is the calling thread itself.
    void detach();
    bool isAttached() const { return m_target.load() != nullptr; }

private:
    std::atomic<OpcodeListener*> m_target;
    std::atomic<int> m_deliveries;
};

} // namespace hx
