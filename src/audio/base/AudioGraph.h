#pragma once

#include "audio/base/AudioNode.h"
#include "audio/base/ParameterMirror.h"
#include "gui/event/OpcodeListener.h"
#include "shared/HxAssert.h"

#include <algorithm>
#include <list>

namespace hx {

// Root node of a plug-in instance: identity and channel counts as numbered
// properties, the parameter registry, the mirror of every stored value to the
// editor, and the edit events to the opcode listeners.
class AudioGraph : public AudioNode
{
public:
    enum Property
    {
        kPropertyUniqueId = 0,
        kPropertyNumInputs = 3,
        kPropertyNumOutputs = 4,
        kPropertySampleRate = 6
    };

    explicit AudioGraph(Globals* globals);
    ~AudioGraph() override;

    // Host dispatcher thread, once, before the first parameter write.
    void setAudioEditor(ParameterMirror* audioEditor)
    {
        hxassert(audioEditor != 0);
        m_audioEditor = audioEditor;
    }
    ParameterMirror* getAudioEditor() const { return m_audioEditor; }

    // Host dispatcher thread, while the instance is built.
    void addOpcodeListener(OpcodeListener* listener)
    {
        hxassert(listener != 0);
        hxassert(std::find(m_opcodeListener.begin(), m_opcodeListener.end(), listener) == m_opcodeListener.end());
        m_opcodeListener.push_back(listener);
    }

    int getParameterCount() const { return getRegisteredParameterCount(); }

    // Host writes, program changes, chunk restores: store, mirror, no event.
    void setParameter(int id, float value) override;
    bool setProperty(int id, void const* value) override;
    void* getProperty(int id, void* out) override;

    // Editor edits (toolkit thread): reported to the opcode listeners.
    virtual void setParameterAutomated(int id, float value);
    virtual void beginEdit(int id);
    virtual void endEdit(int id);

    void updateOpcodeListener(EventOpcode opcode, int index, float value);

protected:
    int m_uniqueId;
    int m_property2;
    int m_numInputs;
    int m_numOutputs;
    float m_sampleRate;
    ParameterMirror* m_audioEditor;
    std::list<OpcodeListener*> m_opcodeListener;
};

} // namespace hx
