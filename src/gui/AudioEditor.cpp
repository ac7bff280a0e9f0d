#include "gui/AudioEditor.h"

#include "audio/base/AudioGraph.h"
#include "gui/base/Bitmaps.h"
#include "gui/control/AudioControl.h"
#include "gui/control/Button.h"
#include "gui/control/InfoLabel.h"

#include <algorithm>

namespace hx {

AudioEditor::AudioEditor(Globals* globals)
    : GlobalsProvider(globals)
    , m_audioGraph(nullptr)
    , m_vstPlugin(nullptr)
    , m_infoLabel(nullptr)
    , m_appPanel(nullptr)
{
}

AudioEditor::~AudioEditor()
{
    for (Button*& button : m_buttons) {
        delete button;
        button = nullptr;
    }
    m_buttons.clear();
    // The information line is owned here once set; when it was also
    // registered as a control it goes with the controls below.
    if (m_infoLabel != nullptr &&
        std::find(m_ownedControls.begin(), m_ownedControls.end(), m_infoLabel) == m_ownedControls.end()) {
        delete m_infoLabel;
    }
    m_infoLabel = nullptr;
    // Deleted at once, not through the toolkit's deferred destruction: the
    // graph may still mirror a value, and it must find no control half gone.
    m_audioControls.clear();
    for (AudioControl*& control : m_ownedControls) {
        delete control;
        control = nullptr;
    }
    m_ownedControls.clear();
}

void AudioEditor::runButtonHandler(std::vector<ButtonHandler> const& handlers, int id)
{
    if (id < 0 || static_cast<size_t>(id) >= handlers.size() || handlers[id] == nullptr) {
        return;
    }
    (this->*handlers[id])();
}

void AudioEditor::buttonClicked(int id)
{
    runButtonHandler(m_buttonClickedHandlers, id);
}

void AudioEditor::buttonShiftClicked(int id)
{
    if (id < 0 || static_cast<size_t>(id) >= m_buttonShiftClickedHandlers.size()) {
        return;
    }
    if (m_buttonShiftClickedHandlers[id] == nullptr) {
        buttonClicked(id);
        return;
    }
    runButtonHandler(m_buttonShiftClickedHandlers, id);
}

void AudioEditor::buttonEntered(int id)
{
    runButtonHandler(m_buttonEnteredHandlers, id);
}

void AudioEditor::buttonLeft(int id)
{
    runButtonHandler(m_buttonLeftHandlers, id);
}

void AudioEditor::addButton(int x, int y, char const* const* xpm, ButtonHandler clicked, ButtonHandler shiftClicked,
                            ButtonHandler entered, ButtonHandler left, wxWindow* parent, wxString info, wxRect subImage,
                            int states, bool horizontal)
{
    if (parent == nullptr) {
        parent = m_appPanel;
    }
    hxassert(parent != 0);
    int id = static_cast<int>(m_buttons.size());
    bool whole = subImage.x == 0 && subImage.y == 0 && subImage.width == 0 && subImage.height == 0;
    wxBitmap* image = whole ? Bitmaps::getInstance()->getBitmap(xpm) : Bitmaps::getInstance()->getBitmap(xpm, subImage);
    hxassert(image != 0);
    m_buttons.push_back(new Button(getGlobals(), this, parent, this, x, y, image, id, info, states, horizontal));
    m_buttonClickedHandlers.push_back(clicked);
    m_buttonShiftClickedHandlers.push_back(shiftClicked);
    m_buttonEnteredHandlers.push_back(entered);
    m_buttonLeftHandlers.push_back(left);
}

bool AudioEditor::open(void*)
{
    // Without a window tree there is nothing to show in the host's window.
    return false;
}

void AudioEditor::close() {}

void AudioEditor::infoLabelChanged(wxString text)
{
    if (m_infoLabel != nullptr) {
        m_infoLabel->SetLabel(text);
    }
}

void AudioEditor::infoLabelShowTempText(wxString text)
{
    if (m_infoLabel != nullptr) {
        m_infoLabel->showTempText(text);
    }
}

void AudioEditor::infoLabelRevertTempText()
{
    if (m_infoLabel != nullptr) {
        m_infoLabel->revertTempText();
    }
}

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

void AudioEditor::applyPendingValues()
{
    for (AudioControl* control : m_ownedControls) {
        control->applyPendingValue();
    }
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
