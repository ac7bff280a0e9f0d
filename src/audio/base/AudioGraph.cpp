/*
 * Implements the root graph's numbered properties, parameter writes and edit reports. Property
 * writes store into members and then notify the property listeners registered at the root.
 * Parameter writes store through Node and are then mirrored to the editor. Editor edits
 * additionally go out as opcode events to each opcode listener in the order it was added.
 */
#include "audio/base/AudioGraph.h"

#include "audio/other/AudioMath.h"

namespace hx {

AudioGraph::AudioGraph(Globals* globals)
    : AudioNode(globals, nullptr)
    , m_uniqueId(0)
    , m_property2(0)
    , m_numInputs(0)
    , m_numOutputs(0)
    , m_sampleRate(0.0f)
    , m_audioEditor(nullptr)
    , m_opcodeListener()
{
    // Starts the cached copy equal to the rate AudioMath holds, so getProperty begins in step with
    // it.
    m_sampleRate = m_audioMath->getSamplerate();
}

AudioGraph::~AudioGraph()
{
    // Only the pointers are dropped; the listeners themselves are not deleted here.
    m_opcodeListener.clear();
}

void AudioGraph::setParameter(int id, float value)
{
    hxassert(m_audioEditor != 0);
    // The graph has no parent, so Node::setParameter writes the registered parameter's port
    // directly; an unregistered id stores nothing, yet the editor is still given the value below.
    Node::setParameter(id, value);
    m_audioEditor->setParameter(id, value);
}

void AudioGraph::setParameterAutomated(int id, float value)
{
    hxassert(m_audioEditor != 0);
    // Goes through the virtual setParameter, so an override applies to automated edits too, before
    // listeners see the same id and value.
    setParameter(id, value);
    updateOpcodeListener(kEventOpcode_SetParameterAutomated, id, value);
}

void AudioGraph::beginEdit(int id)
{
    hxassert(m_audioEditor != 0);
    // Begin and end events carry no value; 0 is sent as a placeholder.
    updateOpcodeListener(kEventOpcode_BeginEdit, id, 0.0f);
}

void AudioGraph::endEdit(int id)
{
    hxassert(m_audioEditor != 0);
    updateOpcodeListener(kEventOpcode_EndEdit, id, 0.0f);
}

void AudioGraph::updateOpcodeListener(EventOpcode opcode, int index, float value)
{
    // One event is built and passed by reference to every listener, in the order they were added.
    OpcodeEvent event{opcode, index, value};
    for (OpcodeListener* listener : m_opcodeListener) {
        listener->onOpcode(event);
    }
}

bool AudioGraph::setProperty(int id, void const* value)
{
    switch (id) {
    case kPropertyUniqueId:
        m_uniqueId = *static_cast<int const*>(value);
        break;
    // Id 1 stores nothing but still returns true and notifies listeners.
    case 1:
        break;
    case 2:
        m_property2 = *static_cast<int const*>(value);
        break;
    case kPropertyNumInputs:
        m_numInputs = *static_cast<int const*>(value);
        break;
    case kPropertyNumOutputs:
        m_numOutputs = *static_cast<int const*>(value);
        break;
    case kPropertySampleRate:
        // AudioMath refuses a rate that is not finite or not positive; the
        // copy follows whatever it kept.
        m_audioMath->setSamplerate(*static_cast<float const*>(value));
        m_sampleRate = m_audioMath->getSamplerate();
        break;
    default:
        // Ids not handled here are offered to the child nodes; listeners are then notified only if
        // a child accepts.
        return Node::setProperty(id, value);
    }
    // Runs synchronously; the event points at the caller's value, not at the stored copy.
    notifyPropertyListener(PropertyEvent{id, value});
    return true;
}

void* AudioGraph::getProperty(int id, void* out)
{
    // The int properties share one copy-out path below; the float sample rate returns early
    // instead.
    int* field = nullptr;
    switch (id) {
    case kPropertyUniqueId:
        field = &m_uniqueId;
        break;
    case 2:
        field = &m_property2;
        break;
    case kPropertyNumInputs:
        field = &m_numInputs;
        break;
    case kPropertyNumOutputs:
        field = &m_numOutputs;
        break;
    case kPropertySampleRate:
        if (out != nullptr) {
            *static_cast<float*>(out) = m_audioMath->getSamplerate();
        }
        // Refreshes the cached copy so the returned pointer shows AudioMath's current rate.
        m_sampleRate = m_audioMath->getSamplerate();
        return &m_sampleRate;
    default:
        // Unknown ids, id 1 included, leave out untouched; children are not asked here.
        return nullptr;
    }
    if (out != nullptr) {
        *static_cast<int*>(out) = *field;
    }
    // Points at the member itself, so it reflects later property writes.
    return field;
}

} // namespace hx
