#include "gui/AudioEditor.h"

#include "audio/base/AudioGraph.h"
#include "gui/control/AudioControl.h"

#include <algorithm>

namespace hx {

AudioEditor::AudioEditor(Globals* globals)
    : GlobalsProvider(globals)
    , m_audioGraph(nullptr)
    , m_vstPlugin(nullptr)
{
}

AudioEditor::~AudioEditor()
{
    // Deleted at once, not through the toolkit's deferred destruction: the
    // graph may still mirror a value, and it must find no control half gone.
    m_audioControls.clear();
    for (AudioControl*& control : m_ownedControls) {
        delete control;
        control = nullptr;
    }
    m_ownedControls.clear();
}

void AudioEditor::buttonClicked(int) {}
void AudioEditor::buttonShiftClicked(int) {}
void AudioEditor::buttonEntered(int) {}
void AudioEditor::buttonLeft(int) {}

bool AudioEditor::open(void*)
{
    // Without a window tree there is nothing to show in the host's window.
    return false;
}

void AudioEditor::close() {}

void AudioEditor::infoLabelChanged(wxString) {}
void AudioEditor::infoLabelShowTempText(wxString) {}
void AudioEditor::infoLabelRevertTempText() {}

void AudioEditor::registerAudioControl(int id, AudioControl* control)
{
    hxassert(control != 0);
    hxassert(id >= 0);
    if (std::find(m_ownedControls.begin(), m_ownedControls.end(), control) == m_ownedControls.end()) {
        m_ownedControls.push_back(control);
    }
    std::list<AudioControl*>& controls = m_audioControls[id];
    if (std::find(controls.begin(), controls.end(), control) == controls.end()) {
        controls.push_back(control);
    }
}

void AudioEditor::registerAudioControl(AudioControl* control)
{
    hxassert(control != 0);
    registerAudioControl(control->getParameterId(), control);
}

float AudioEditor::getParameterRastered(int parameterId, float normalized)
{
    // The id comes from the host through the shell: an id without a control
    // (a reserved parameter, or one out of range) is refused as 0 rather than
    // stopping the host's process.
    auto found = m_audioControls.find(parameterId);
    if (found == m_audioControls.end()) {
        return 0.0f;
    }
    return found->second.front()->getValueRastered(parameterId, normalized);
}

float AudioEditor::getParameterNormalized(int parameterId, float value)
{
    auto found = m_audioControls.find(parameterId);
    if (found == m_audioControls.end()) {
        return 0.0f;
    }
    return found->second.front()->getValueNormalized(parameterId, value);
}

void AudioEditor::setParameter(int id, float value)
{
    auto found = m_audioControls.find(id);
    if (found == m_audioControls.end()) {
        return;
    }
    for (AudioControl* control : found->second) {
        if (control->getParameterId() == id) {
            control->setValue(value);
        } else {
            control->setValue(id, value);
        }
    }
}

void AudioEditor::setParameterAutomated(int id, float value)
{
    hxassert(m_audioGraph != 0);
    m_audioGraph->setParameterAutomated(id, value);
}

void AudioEditor::beginEdit(int id)
{
    hxassert(m_audioGraph != 0);
    m_audioGraph->beginEdit(id);
}

void AudioEditor::endEdit(int id)
{
    hxassert(m_audioGraph != 0);
    m_audioGraph->endEdit(id);
}

void AudioEditor::setVisible(int id, bool show)
{
    auto found = m_audioControls.find(id);
    if (found == m_audioControls.end()) {
        return;
    }
    for (AudioControl* control : found->second) {
        control->Show(show);
    }
}

void AudioEditor::setActive(int id, bool active)
{
    auto found = m_audioControls.find(id);
    if (found == m_audioControls.end()) {
        return;
    }
    for (AudioControl* control : found->second) {
        control->setActive(active);
    }
}

} // namespace hx
