#pragma once

#include "gui/event/OpcodeListener.h"
#include "product/swivelo/product/ParameterConversions.h"
#include "wrapper/channel/EditorMessage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace hx {

// The editor process's half of the edits: an opcode listener on the mirror
// graph that turns the edits made in the editor (begin, value, end) into
// messages to the effect on the private socket, numbered 1, 2, 3, ... for
// this process. Values go as the host's normalised 0..1, converted with the
// mirror graph's conversions.
//
// For every parameter id it keeps the sequence number of the last message
// sent about it: until the effect reports (appliedEditSequence) that it has
// applied that message, the mirror keeps the editor's own value for the id
// rather than the effect's older one.
//
// The socket is never waited on: a message the socket cannot take now waits
// in order in a queue of our own, which flush() sends on.
//
// Toolkit thread only.
class EditorEditSender final : public OpcodeListener
{
public:
    // socket: the editor's end of the private socket (not owned).
    EditorEditSender(int socket, ParameterConversions conversions);
    EditorEditSender(EditorEditSender const&) = delete;
    EditorEditSender& operator=(EditorEditSender const&) = delete;

    // The mirror graph's edit events.
    void onOpcode(OpcodeEvent& event) override;
    // Once, when the editor process has started and before it acts on any
    // message of the effect's.
    void sendReady();
    // After the Close numbered `answered`, once the editor's window is out of
    // the host's.
    void sendClosed(std::uint32_t answered);
    // After the Open numbered `answered`, when its window does not exist (or
    // the editor cannot be shown in it): nothing is shown.
    void sendOpenRefused(std::uint32_t answered);
    // Sends what waits in the queue, as much as the socket takes.
    void flush();

    // The sequence number of the last message about the id; 0 for none (and
    // for an id outside the graph).
    std::uint32_t getPendingSequence(int id) const;
    // The sequence number of the last message made.
    std::uint32_t getLastSequence() const { return m_sequence; }
    // Messages not yet taken by the socket.
    std::size_t getQueuedCount() const { return m_queue.size(); }
    // True once the socket refused a message for a reason other than being
    // full: the effect is gone.
    bool isPeerGone() const { return m_peerGone; }

    // The host's normalised value of a plain value: converted, bounded to
    // 0..1, NaN as 0.
    float toHostValue(int id, float plain) const;

    // At most this many messages wait; more are dropped, with one line.
    static constexpr std::size_t MAX_QUEUED = std::size_t(1) << 20;

private:
    void post(EditorMessage const& message, int id);
    // True when the socket took the message, false when it is full (or gone).
    bool sendNow(EditorMessage const& message);

    int m_socket;
    ParameterConversions m_conversions;
    std::uint32_t m_sequence;
    std::vector<std::uint32_t> m_pendingSequence;
    std::deque<EditorMessage> m_queue;
    bool m_peerGone;
    bool m_overflowReported;
};

} // namespace hx
