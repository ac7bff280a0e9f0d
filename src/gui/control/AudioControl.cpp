/*
 * Base behaviour shared by the controls: a panel that passes edits on to its AudioEditor. Each
 * accessor without an id calls its id form with the control's own parameter id, and the id forms
 * here only assert, so a control must override one of each pair. Value conversions are the
 * identity, and the OpenGL, gesture and pending-value hooks do nothing. Edits reach the editor
 * through beginEdit/endEdit and setParameterAutomated.
 */
#include "gui/control/AudioControl.h"

#include "gui/AudioEditor.h"
#include "shared/HxAssert.h"

namespace hx {

AudioControl::AudioControl(Globals* globals, AudioEditor* audioEditor, wxWindow* parent, int parameterId,
                           wxPoint position)
    : GlobalsProvider(globals)
    , wxPanel(parent, wxID_ANY, position, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
    , m_audioEditor(audioEditor)
    , m_parameterId(parameterId)
{
    hxassert(audioEditor != 0);
}

AudioControl::~AudioControl() {}

bool AudioControl::ProcessEvent(wxEvent& event)
{
    return wxPanel::ProcessEvent(event);
}

void AudioControl::WarpPointer(int x, int y)
{
    // The toolkit takes client coordinates and converts them to the screen
    // itself (on X11 a warp of the core pointer; a no-op under Wayland).
    wxPanel::WarpPointer(x, y);
}

void AudioControl::RefreshOpenGL() {}
void AudioControl::ShowOpenGL(bool) {}
void AudioControl::MoveOpenGL(wxPoint) {}

float AudioControl::getValue()
{
    hxassert(m_parameterId >= 0);
    // Lets a control that overrides only getValue(int) answer the plain form too.
    return getValue(m_parameterId);
}

float AudioControl::getValue(int)
{
    hxassert(false);
}

void AudioControl::setValue(float value)
{
    hxassert(m_parameterId >= 0);
    setValue(m_parameterId, value);
}

void AudioControl::setValue(int, float)
{
    hxassert(false);
}

float AudioControl::getValueRastered(float normalized)
{
    return normalized;
}

float AudioControl::getValueRastered(int, float normalized)
{
    // Drops the id, so a control with a single conversion needs to override only the plain form.
    return getValueRastered(normalized);
}

float AudioControl::getValueNormalized(float value)
{
    return value;
}

float AudioControl::getValueNormalized(int, float value)
{
    return getValueNormalized(value);
}

void AudioControl::setActive(bool) {}

void AudioControl::endGesture(bool) {}

void AudioControl::applyPendingValue() {}

void AudioControl::updateAudioEditor()
{
    updateAudioEditor(m_parameterId);
}

void AudioControl::updateAudioEditor(int id)
{
    hxassert(m_parameterId >= 0);
    // For the control's own id the plain getValue() is used, so a control that overrides only that
    // form still reports. For example, with parameter 3, id 3 calls getValue() and id 5 calls
    // getValue(5).
    float value = id == m_parameterId ? getValue() : getValue(id);
    m_audioEditor->setParameterAutomated(id, value);
}

void AudioControl::updateAudioEditor(float value)
{
    updateAudioEditor(m_parameterId, value);
}

void AudioControl::updateAudioEditor(int id, float value)
{
    hxassert(m_parameterId >= 0);
    // Stores the value in the control before telling the editor, choosing the form the same way as
    // the read above.
    if (id == m_parameterId) {
        setValue(value);
    } else {
        setValue(id, value);
    }
    m_audioEditor->setParameterAutomated(id, value);
}

int AudioControl::getParameterId() const
{
    hxassert(m_parameterId >= 0);
    return m_parameterId;
}

void AudioControl::beginEdit()
{
    hxassert(m_parameterId >= 0);
    m_audioEditor->beginEdit(m_parameterId);
}

void AudioControl::endEdit()
{
    hxassert(m_parameterId >= 0);
    m_audioEditor->endEdit(m_parameterId);
}

void AudioControl::beginEdit(int id)
{
    m_audioEditor->beginEdit(id);
}

void AudioControl::endEdit(int id)
{
    m_audioEditor->endEdit(id);
}

} // namespace hx
