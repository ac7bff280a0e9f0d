/*
 * Copies the effect's shared state into the mirror graph. loadAll takes everything once; after
 * that, poll rescans values only when the effect's change count or applied-edit sequence differs
 * from what was last seen. copyValues asks the edit sender for each id's pending sequence and
 * passes each value through boundValue. Bypass state and text go to their listeners when those are
 * set.
 */
#include "product/swivelo/product/EditorMirror.h"

#include "audio/base/AudioGraph.h"
#include "audio/base/Parameter.h"
#include "audio/base/Port.h"
#include "gui/event/InfoLabelListener.h"
#include "gui/event/WaveControlListener.h"
#include "product/swivelo/product/EditorEditSender.h"
#include "wrapper/channel/SharedEditorState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace hx {

EditorMirror::EditorMirror(SharedEditorState const& state, AudioGraph& graph, ParameterConversions conversions,
                           EditorEditSender const& edits, WaveControlListener* bypassTarget,
                           InfoLabelListener* textTarget)
    : m_state(state)
    , m_graph(graph)
    , m_ports()
    , m_conversions(std::move(conversions))
    , m_edits(edits)
    , m_bypassTarget(bypassTarget)
    , m_textTarget(textTarget)
    , m_seenValueChanges(0)
    , m_seenAppliedSequence(0)
    , m_seenTextSequence(0)
    , m_bypassed(false)
    , m_refusedCount(0)
{
    // Only ids that both the graph and the shared block have are mirrored, and m_ports holds
    // exactly that many, indexed by id.
    int const count = std::min(m_graph.getParameterCount(), SharedEditorState::PARAMETER_COUNT);
    m_ports.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int id = 0; id < count; ++id) {
        m_ports.push_back(m_graph.getParameter(id)->getPort());
    }
}

bool EditorMirror::boundValue(int id, float shared, float& bounded) const
{
    if (!std::isfinite(shared)) {
        return false;
    }
    ParameterConversion const conversion = m_conversions.get(id);
    switch (conversion.getKind()) {
    case ParameterConversion::kSteps: {
        // With 5 steps, 7.3 becomes 4 and -1 becomes 0; the max with 0 keeps a step count of zero
        // from giving a last index of -1.
        float const last = static_cast<float>(std::max(conversion.getStepCount() - 1, 0));
        bounded = std::min(std::max(shared, 0.0f), last);
        return true;
    }
    case ParameterConversion::kContinuous:
        bounded = std::min(std::max(shared, 0.0f), 1.0f);
        return true;
    case ParameterConversion::kNone:
        break;
    }
    // kNone passes a finite value through with no bound.
    bounded = shared;
    return true;
}

void EditorMirror::loadAll()
{
    // The counters are read before the values, as in poll, so a store that lands during the scan
    // makes the next poll scan again.
    m_seenValueChanges = m_state.valueChanges.load(std::memory_order_acquire);
    m_seenAppliedSequence = m_state.appliedEditSequence.load(std::memory_order_acquire);
    // all=true writes every id, even one with a pending edit or an equal value, so the mirror
    // starts from the effect's state.
    copyValues(true, m_seenAppliedSequence);
    copyBypass(true);
    copyText();
}

bool EditorMirror::poll()
{
    bool changed = false;
    // Read before the values: a store that lands after the scan moves the
    // count again, and the next poll scans again.
    std::uint32_t const changes = m_state.valueChanges.load(std::memory_order_acquire);
    std::uint32_t const applied = m_state.appliedEditSequence.load(std::memory_order_acquire);
    if (changes != m_seenValueChanges || applied != m_seenAppliedSequence) {
        m_seenValueChanges = changes;
        m_seenAppliedSequence = applied;
        changed = copyValues(false, applied);
    }
    changed = copyBypass(false) || changed;
    changed = copyText() || changed;
    return changed;
}

bool EditorMirror::copyValues(bool all, std::uint32_t applied)
{
    bool changed = false;
    int const count = static_cast<int>(m_ports.size());
    for (int id = 0; id < count; ++id) {
        // An id whose last sent message is numbered 12 is skipped while applied is 11, and read
        // again once applied reaches 12.
        if (!all && m_edits.getPendingSequence(id) > applied) {
            continue; // the editor's own value is newer
        }
        float const shared = m_state.loadValue(id);
        float value = 0.0f;
        if (!boundValue(id, shared, value)) {
            // Only the first refusal prints a line; the count keeps rising.
            if (m_refusedCount++ == 0) {
                std::fprintf(stderr, "swivelo-editor: a shared value that is not a number was refused (id %d)\n", id);
            }
            continue;
        }
        float const mirrored = m_ports[static_cast<std::size_t>(id)]->getValue();
        // Comparing bits skips setParameter for an unchanged value; 0.0 and -0.0 count as
        // different.
        if (!all && SharedEditorState::bitsOf(mirrored) == SharedEditorState::bitsOf(value)) {
            continue;
        }
        m_graph.setParameter(id, value);
        changed = true;
    }
    return changed;
}

bool EditorMirror::copyBypass(bool always)
{
    bool const bypassed = m_state.loadBypassed();
    // With always set, the target is told even when the state matches the initial false.
    if (!always && bypassed == m_bypassed) {
        return false;
    }
    m_bypassed = bypassed;
    if (m_bypassTarget != nullptr) {
        m_bypassTarget->pluginBypassed(bypassed);
    }
    return true;
}

bool EditorMirror::copyText()
{
    std::string utf8;
    // A false from loadText leaves the target untold and the tick unchanged.
    if (!m_state.loadText(utf8, m_seenTextSequence)) {
        return false;
    }
    if (m_textTarget != nullptr) {
        m_textTarget->infoLabelChanged(utf8);
    }
    return true;
}

} // namespace hx
