#pragma once

#include "audio/base/ParameterMirror.h"
#include "gui/event/ButtonListener.h"
#include "gui/event/InfoLabelListener.h"
#include "shared/GlobalsProvider.h"
#include "shared/HxAssert.h"

#include <list>
#include <map>
#include <vector>

namespace hx {

class AudioControl;
class AudioGraph;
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

    // Toolkit event thread. The command buttons' handlers; the product editor
    // gives them their meaning, here they do nothing.
    void buttonClicked(int id) override;
    void buttonShiftClicked(int id) override;
    void buttonEntered(int id) override;
    void buttonLeft(int id) override;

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

    // Toolkit event thread. The information line's texts; the product editor
    // gives them their meaning, here they do nothing.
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

    // Any thread: the editor's size in pixels (its background image's).
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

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
    int m_width = 0;
    int m_height = 0;
};

} // namespace hx
