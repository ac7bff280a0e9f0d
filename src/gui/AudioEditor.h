#pragma once

#include "audio/base/ParameterMirror.h"
#include "gui/event/ButtonListener.h"
#include "gui/event/InfoLabelListener.h"
#include "shared/GlobalsProvider.h"
#include "shared/HxAssert.h"

#include <wx/gdicmn.h>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxFrame;
class wxPanel;
class wxWindow;

namespace hx {

class AudioControl;
class AudioGraph;
class Bitmaps;
class Button;
class ImagePanel;
class InfoLabel;
class JoinedHostWindow;
class Splash;
class VstPlugin;
class WxWindow;

// Hub of the editor. This half routes parameter values: the registry of the
// controls that show each parameter id, the conversion between the host's 0..1
// and the parameters' plain values (through the first control of an id), the
// fan-out of stored values to every control of an id, and the edits made in
// the editor, which go to the graph unchanged.
//
// Its window half builds the whole window tree at construction, inside a
// hidden frame that is never shown: root panel > {background panel > controls,
// about screen}. Opening moves the root panel into the host's window, closing
// takes it back, so the controls and their state live as long as the editor.
// The editor owns every control registered with it and every window it made.
class AudioEditor : public GlobalsProvider, public ButtonListener, public InfoLabelListener, public ParameterMirror
{
public:
    // Host user-interface thread (inside the plug-in factory). The routing half
    // alone: no toolkit, no windows; open() refuses every window.
    explicit AudioEditor(Globals* globals);
    // Host user-interface thread (inside the plug-in factory). Enters the
    // toolkit and builds the window tree on the background image. Without a
    // display the toolkit cannot start: the editor then has no windows, and
    // open() refuses every host window.
    AudioEditor(Globals* globals, char const* const* backgroundXpm);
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
    // host's native window (an X11 window id); false when it cannot be shown
    // there (no window tree, a null window, or one the toolkit cannot adopt),
    // in which case the editor stays in its hidden frame. From any other
    // thread the opening is handed to the toolkit's thread and answered true.
    virtual bool open(void* nativeWindow);
    // Host user-interface thread (the editor bridge). Takes the editor out of
    // the host's window and lets go of that window entirely, so that the
    // host may destroy it afterwards. From any other thread (hosts close
    // from worker threads) our window leaves the host's at once, without a
    // toolkit call, and the rest is done on the toolkit's thread at its next
    // turn (or the editor's next idle, open or destruction, if earlier).
    virtual void close();

    // Host user-interface thread (the editor bridge's idle call): lets every
    // window of the editor take what other threads stored for it: the
    // controls' pending values, then the toolkit's idle event sent through the
    // window tree. Hosts that never run the toolkit's own loop reach the
    // editor this way.
    virtual void idle();
    // Toolkit thread, while the instance is built: work for every idle turn
    // of the editor (the bridge's idle call, and the toolkit's own idle in a
    // host that runs the toolkit). It runs before the controls take their
    // stored values.
    void setIdleWork(std::function<void()> work);

    // Host user-interface thread: moves the root panel down by the offset
    // rule when the host's own child windows are taller than the editor. The
    // argument is not consulted; the window is the one the wrapper holds.
    void adaptPositionToHostWindow(void* nativeWindow);
    // The offset rule: the tallest of the host's child heights, each truncated
    // toward zero, minus the editor's height. A result of 0 or less means the
    // editor stays at the top. Heights that are not finite or not positive
    // count as 0.
    static int getOffsetForHostHeights(std::vector<double> const& heights, int editorHeight);
    // Host user-interface thread: the tallest child minus the editor's height,
    // or 0 without a host window.
    int getOffsetToHostWindow();
    bool isFloatingWindow() const;

    // Toolkit thread: passed to the waveform control's OpenGL view (the first
    // registered control whose type is a waveform control). Nothing happens
    // before the first open or without such a control.
    void ShowOpenGL(bool show);
    void RefreshOpenGL();
    void MoveOpenGL(wxPoint position);

    // Toolkit thread: switch between the background panel and a presets
    // panel; both require one (nothing in this product sets one).
    void showPresetsPanel();
    void showAppPanel();

    // The editor's size in pixels: that of the background image.
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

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
    // Any thread, while the effect is being deleted: the editor may outlive
    // it briefly (until the toolkit's thread takes it down).
    void detachVstPlugin() { m_vstPlugin = nullptr; }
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
    wxFrame* getFrame() const { return m_frame; }
    wxPanel* getRootPanel() const { return m_rootPanel; }
    ImagePanel* getAppPanel() const { return m_appPanel; }
    Splash* getSplash() const { return m_splash; }
    WxWindow* getHostWindow() const { return m_hostWindow; }
    // The host's own toolkit window the editor joined, when the host runs the
    // same toolkit in this process; null otherwise, or after the host
    // destroyed it.
    wxWindow* getJoinedHostWindow() const;

protected:
    // The first registered control whose type is a waveform control, or null.
    AudioControl* findWaveControl() const;
    // Takes the root panel back into the hidden frame and deletes the wrapper
    // of the host's window (which leaves that window untouched), or leaves
    // the host's toolkit window the editor joined.
    void releaseHostWindow();
    // Toolkit thread: finishes a close handed over from another thread, and
    // lets go of a host window the host destroyed while the editor was open.
    void settleHostWindow();
    // True while the editor is shown in a host window, wrapped or joined.
    bool hasHostWindow() const;
    // The heights of the host window's own children (the editor's left out):
    // its toolkit children when joined, its X children when wrapped.
    std::vector<double> hostChildHeights() const;
    // Host user-interface thread: the root panel back into the hidden frame.
    void takeBackRootPanel();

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

    // Window half.
    bool m_toolkitEntered;
    Bitmaps* m_bitmaps;
    int m_width;
    int m_height;
    wxFrame* m_frame;
    wxPanel* m_rootPanel;
    ImagePanel* m_appPanel;
    Splash* m_splash;
    wxWindow* m_presetsPanel;
    WxWindow* m_hostWindow;
    // Our own X window inside the host's while open, for a close from
    // another thread, which may not ask the toolkit for it.
    std::atomic<unsigned long> m_embeddedXWindow;
    std::atomic<bool> m_closeRequested;
    std::string m_displayName;
    // Work handed to the toolkit's thread checks that the editor still exists.
    std::shared_ptr<bool> m_lifeToken;
    std::function<void()> m_idleWork;
    bool m_idleWorkBound = false;
    JoinedHostWindow* m_joinedWindow;

private:
    void runButtonHandler(std::vector<ButtonHandler> const& handlers, int id);
};

} // namespace hx
