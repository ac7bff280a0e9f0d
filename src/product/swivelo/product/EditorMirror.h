#pragma once

#include "product/swivelo/product/ParameterConversions.h"

#include <cstdint>
#include <vector>

namespace hx {

class AudioGraph;
class EditorEditSender;
class InfoLabelListener;
class WaveControlListener;
struct SharedEditorState;
template <typename T>
class Port;

// Keeps the editor process's mirror graph in step with what the effect
// shares: every parameter value, the bypass state and the information line's
// text. Values go into the mirror with setParameter, never as edits, so a
// value that came from the effect is never sent back to it.
//
// The catch-up rule: for an id the editor has edited and whose last message
// the effect has not applied yet (its pending sequence is above the effect's
// appliedEditSequence), the shared value is older than the editor's and is
// left alone; once the effect has caught up, the shared value wins again.
//
// A poll reads no value while the effect's change count and its applied-edit
// sequence stand where the last poll saw them: an open editor whose values do
// not change costs a few loads per tick. The count is compared for
// inequality only: the effect stores its own count, which two of its threads
// racing may leave lower than before.
//
// Everything the effect shares is bounded before it reaches the mirror: a
// value that is not finite is refused (the mirror keeps its own), a menu's
// value is held to its entries and a continuous one to 0..1.
//
// Toolkit thread only (the editor process's main thread).
class EditorMirror
{
public:
    // bypassTarget and textTarget may be null (nothing is told).
    EditorMirror(SharedEditorState const& state, AudioGraph& graph, ParameterConversions conversions,
                 EditorEditSender const& edits, WaveControlListener* bypassTarget, InfoLabelListener* textTarget);
    EditorMirror(EditorMirror const&) = delete;
    EditorMirror& operator=(EditorMirror const&) = delete;

    // At start: every value, the bypass state and the text, whatever the
    // mirror holds.
    void loadAll();
    // Every tick: what changed since the last call, by the rule above. True
    // when any value, the bypass state or the text reached the mirror.
    bool poll();

    // The value the mirror takes for a shared one; false when it is refused.
    bool boundValue(int id, float shared, float& bounded) const;

    // Values that were refused so far (not finite).
    int getRefusedCount() const { return m_refusedCount; }

private:
    // Values whose bits differ from the mirror's, ids with a pending edit
    // left out unless `all`. True when any went in.
    bool copyValues(bool all, std::uint32_t applied);
    bool copyBypass(bool always);
    bool copyText();

    SharedEditorState const& m_state;
    AudioGraph& m_graph;
    // The mirror's port of every shared id, found once: a scan compares with
    // the mirror's value without a look-up.
    std::vector<Port<float>*> m_ports;
    ParameterConversions m_conversions;
    EditorEditSender const& m_edits;
    WaveControlListener* m_bypassTarget;
    InfoLabelListener* m_textTarget;
    std::uint32_t m_seenValueChanges;
    std::uint32_t m_seenAppliedSequence;
    std::uint32_t m_seenTextSequence;
    bool m_bypassed;
    int m_refusedCount;
};

} // namespace hx
