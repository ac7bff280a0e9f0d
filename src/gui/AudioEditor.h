#pragma once

#include "audio/base/ParameterMirror.h"
#include "gui/event/ButtonListener.h"
#include "gui/event/InfoLabelListener.h"
#include "shared/GlobalsProvider.h"
#include "shared/HxAssert.h"

#include <wx/gdicmn.h>

#include <list>
#include <map>
#include <vector>

class wxWindow;

namespace hx {

class AudioControl;
class AudioGraph;
class Button;
class InfoLabel;
class VstPlugin;

// Hub of the editor. This half routes parameter values: the registry of the
// controls that show each parameter id, the conversion between the host's 0..1
// and the parameters' plain values (through the first control of an id), the
// fan-out of stored values to every control of an id, and the edits made in
// the editor, which go to the graph unchanged. It is not a window itself; the
// window tree it builds and the host window it opens in come with its window
// half. The editor owns every control registered with it.
class AudioEditor : public GlobalsProvider, public ButtonListener, public InfoLabelListener, public ParameterMirror
{
public:
    // Host user-interface thread (inside the plug-in factory).
    explicit AudioEditor(Globals* globals);
    AudioEditor(AudioEditor const&) = delete;
    AudioEditor& operator=(AudioEditor const&) = delete;

    // A command button's handler: a member function of the editor (the
    // product editor passes its own, converted), or null for none.
    typedef void (AudioEditor::*ButtonHandler)();

    // Toolkit event thread: run the handler registered for the button id and
    // event. A Shift-click without a handler of its own runs the click's
    // handler; an id no button has is ignored.
    void buttonClicked(int id) override;
    void buttonShiftClicked(int id) override;
    void buttonEntered(int id) override;
    void buttonLeft(int id) override;

    // Toolkit thread, while the product editor builds its panel: makes one
    // command button with the next id (0 for the first). A null parent means
    // the editor's background panel; a subImage of all zeros takes the whole
    // image.
    void addButton(int x, int y, char const* const* xpm, ButtonHandler clicked, ButtonHandler shiftClicked,
                   ButtonHandler entered, ButtonHandler left, wxWindow* parent, wxString info, wxRect subImage,
                   int states, bool horizontal);
    std::vector<Button*> const& getButtons() const { return m_buttons; }

    // Toolkit thread, once: the information line (owned by the editor from
    // then on).
    void setInfoLabel(InfoLabel* infoLabel) { m_infoLabel = infoLabel; }
    InfoLabel* getInfoLabel() const { return m_infoLabel; }

    // Host user-interface thread. Deletes every owned control, in order of
    // first registration.
    virtual ~AudioEditor();

    // Host user-interface thread (the editor bridge). Shows the editor in the
    // host's native window; false when it cannot be shown there.
    virtual bool open(void* nativeWindow);
    // Host user-interface thread (the editor bridge).
    virtual void close();

    // Any thread that stores a graph parameter (host dispatcher or automation
    // thread, or the toolkit thread for edits made here): passes the value to
    // every control of the id, in registration order. The controls only store
    // it and request a repaint. An id without controls is ignored.
    void setParameter(int id, float value) override;
    // Toolkit event thread: an edit made with a control, forwarded to the graph.
    virtual void setParameterAutomated(int id, float value);

    // Any thread (through the Globals): the information line's texts, handed
    // to the line, which takes them to the toolkit thread. Ignored while no
    // line is set.
    void infoLabelChanged(wxString text) override;
    void infoLabelShowTempText(wxString text) override;
    void infoLabelRevertTempText() override;

    // Toolkit thread, while the product editor builds its controls.
    void registerAudioControl(int id, AudioControl* control);
    void registerAudioControl(AudioControl* control);

    // Host dispatcher or automation thread: host value 0..1 to plain value and
    // back, through the first control registered under the id. An id without
    // controls reads 0 both ways.
    float getParameterRastered(int id, float normalized);
    float getParameterNormalized(int id, float value);

    // Toolkit event thread: opens and closes one edit of the id in the graph.
    void beginEdit(int id);
    void endEdit(int id);

    // Host user-interface thread, once, in the plug-in constructor.
    void setAudioGraph(AudioGraph* audioGraph)
    {
        hxassert(audioGraph != 0);
        m_audioGraph = audioGraph;
    }
    void setVstPlugin(VstPlugin* vstPlugin)
    {
        hxassert(vstPlugin != 0);
        m_vstPlugin = vstPlugin;
    }
    AudioGraph* getAudioGraph() const { return m_audioGraph; }
    VstPlugin* getVstPlugin() const { return m_vstPlugin; }

    // Toolkit thread (the host's editor idle): shows every value that reached
    // a control from another thread since the last call.
    void applyPendingValues();

    // Toolkit thread: shows or hides, activates or deactivates every control of
    // the id. An id without controls is ignored.
    void setVisible(int id, bool show);
    void setActive(int id, bool active);

    // Read access for the window half and for tests.
    std::map<int, std::list<AudioControl*>> const& getAudioControls() const { return m_audioControls; }
    std::vector<AudioControl*> const& getOwnedControls() const { return m_ownedControls; }

protected:
    // Parameter id -> its controls in registration order; ids ascending. No
    // list is empty and no control is listed twice under one id.
    std::map<int, std::list<AudioControl*>> m_audioControls;
    // Every registered control once, in order of first registration.
    std::vector<AudioControl*> m_ownedControls;
    AudioGraph* m_audioGraph;
    VstPlugin* m_vstPlugin;
    // The command buttons; a button's id is its index. The four handler
    // vectors have the same length.
    std::vector<Button*> m_buttons;
    std::vector<ButtonHandler> m_buttonClickedHandlers;
    std::vector<ButtonHandler> m_buttonShiftClickedHandlers;
    std::vector<ButtonHandler> m_buttonEnteredHandlers;
    std::vector<ButtonHandler> m_buttonLeftHandlers;
    InfoLabel* m_infoLabel;
    // Where a button with a null parent goes; set by the window half.
    wxWindow* m_appPanel;

private:
    void runButtonHandler(std::vector<ButtonHandler> const& handlers, int id);
};

} // namespace hx
