#include "product/swivelo/product/EditorEditSender.h"

#include "wrapper/channel/ChannelSocket.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace hx {

EditorEditSender::EditorEditSender(int socket, ParameterConversions conversions)
    : m_socket(socket)
    , m_conversions(std::move(conversions))
    , m_sequence(0)
    , m_pendingSequence(static_cast<std::size_t>(EditorMessage::PARAMETER_COUNT), 0)
    , m_peerGone(false)
    , m_overflowReported(false)
{
}

void EditorEditSender::onOpcode(OpcodeEvent& event)
{
    int const id = event.index;
    if (id < 0 || id >= EditorMessage::PARAMETER_COUNT) {
        // The effect would refuse it; the graph has no such parameter anyway.
        return;
    }
    switch (event.opcode) {
    case kEventOpcode_BeginEdit:
        post(EditorMessage::beginEdit(m_sequence + 1, id), id);
        break;
    case kEventOpcode_SetParameterAutomated:
        post(EditorMessage::setValue(m_sequence + 1, id, toHostValue(id, event.value)), id);
        break;
    case kEventOpcode_EndEdit:
        post(EditorMessage::endEdit(m_sequence + 1, id), id);
        break;
    }
}

void EditorEditSender::sendReady()
{
    post(EditorMessage::ready(m_sequence + 1), -1);
}

void EditorEditSender::sendClosed(std::uint32_t answered)
{
    post(EditorMessage::closed(m_sequence + 1, answered), -1);
}

void EditorEditSender::sendOpenRefused(std::uint32_t answered)
{
    post(EditorMessage::openRefused(m_sequence + 1, answered), -1);
}

float EditorEditSender::toHostValue(int id, float plain) const
{
    float const value = m_conversions.getNormalized(id, plain);
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::min(std::max(value, 0.0f), 1.0f);
}

std::uint32_t EditorEditSender::getPendingSequence(int id) const
{
    if (id < 0 || static_cast<std::size_t>(id) >= m_pendingSequence.size()) {
        return 0;
    }
    return m_pendingSequence[static_cast<std::size_t>(id)];
}

void EditorEditSender::post(EditorMessage const& message, int id)
{
    if (m_queue.size() >= MAX_QUEUED) {
        // The effect has not read for a very long time. The id keeps no
        // pending number for a dropped message, so the mirror goes back to
        // the effect's value for it.
        if (!m_overflowReported) {
            std::fprintf(stderr, "swivelo-editor: the effect does not read its messages; edits are dropped\n");
            m_overflowReported = true;
        }
        return;
    }
    m_sequence = message.sequence;
    if (id >= 0) {
        m_pendingSequence[static_cast<std::size_t>(id)] = message.sequence;
    }
    m_queue.push_back(message);
    flush();
}

void EditorEditSender::flush()
{
    while (!m_queue.empty() && sendNow(m_queue.front())) {
        m_queue.pop_front();
    }
}

bool EditorEditSender::sendNow(EditorMessage const& message)
{
    if (m_peerGone) {
        return false;
    }
    unsigned char bytes[EditorMessage::BYTES];
    message.encode(bytes);
    switch (ChannelSocket::send(m_socket, bytes, sizeof bytes)) {
    case ChannelSocket::Result::kDone:
        return true;
    case ChannelSocket::Result::kWouldBlock:
        return false;
    case ChannelSocket::Result::kGone:
        break;
    }
    // Nobody reads any more. The reading side sees the end of the socket and
    // ends the process.
    m_peerGone = true;
    return false;
}

} // namespace hx
