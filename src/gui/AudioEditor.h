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
class Splash;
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
//
// It lives in the editor process, whose main thread runs the toolkit: every
// call below comes on that thread unless it says otherwise.
class AudioEditor : public GlobalsProvider, public ButtonListener, public InfoLabelListener, public ParameterMirror
{
public:
    // The routing half alone: no toolkit, no windows; open() refuses every
    // window.
    explicit AudioEditor(Globals* globals);
    // Builds the window tree on the background image, on the running
    // toolkit. Without one (no display) the editor has no windows, and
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

    // Deletes every owned control, in order of first registration.
    virtual ~AudioEditor();

    // Shows the editor in the host's native window (an X11 window id); false
    // when it cannot be shown there (no window tree, a null window, or one
    // the toolkit cannot adopt), in which case the editor stays in its
    // hidden frame.
    virtual bool open(void* nativeWindow);
    // Takes the editor out of the host's window and lets go of that window
    // entirely, so that the host may destroy it afterwards. The gestures
    // still running end first.
    virtual void close();
    // Ends every pointer gesture still running (see
    // AudioControl::endGesture): a drag's edit ends, so the host hears its
    // end before the editor leaves its window, and the next press starts a
    // new one. When the host has destroyed its window, and the editor's with
    // it, no window is touched. Done whenever the editor leaves a host's
    // window.
    void endGestures();

    // Moves the root panel down by the offset
    // rule when the host's own child windows are taller than the editor. The
    // argument is not consulted; the window is the one the wrapper holds.
    void adaptPositionToHostWindow(void* nativeWindow);
    // The offset rule: the tallest of the host's child heights, each truncated
    // toward zero, minus the editor's height. A result of 0 or less means the
    // editor stays at the top. Heights that are not finite or not positive
    // count as 0.
    static int getOffsetForHostHeights(std::vector<double> const& heights, int editorHeight);
    // The tallest child minus the editor's height, or 0 without a host
    // window.
    int getOffsetToHostWindow();
    bool isFloatingWindow() const;

    // Toolkit thread: passed to the waveform control's OpenGL view (the first
    // registered control whose type is a waveform control). Nothing happens
    // before the first open or without such a control.
    void ShowOpenGL(bool show);
    void RefreshOpenGL();
    void MoveOpenGL(wxPoint position);

    // Toolkit thread. Once the user has dismissed the about screen, an open
    // shows the editor itself; until then, an embedded editor opens on the
    // about screen. The about screen sets it when it is dismissed.
    void setAboutScreenDismissed(bool dismissed) { m_aboutScreenDismissed = dismissed; }
    bool isAboutScreenDismissed() const { return m_aboutScreenDismissed; }

    // Toolkit thread: switch between the background panel and a presets
    // panel; both require one (nothing in this product sets one).
    void showPresetsPanel();
    void showAppPanel();

    // The editor's size in pixels: that of the background image.
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

    // The mirror graph stored a value (from the effect, or an edit made
    // here): passes it to every control of the id, in registration order.
    // The controls store it and request a repaint. An id without controls is
    // ignored.
    void setParameter(int id, float value) override;
    // Toolkit event thread: an edit made with a control, forwarded to the graph.
    virtual void setParameterAutomated(int id, float value);

    // The information line's texts (through the Globals), handed to the
    // line. Ignored while no line is set.
    void infoLabelChanged(std::string const& text) override;
    void infoLabelShowTempText(std::string const& text) override;
    void infoLabelRevertTempText() override;

    // Toolkit thread, while the product editor builds its controls.
    void registerAudioControl(int id, AudioControl* control);
    void registerAudioControl(AudioControl* control);

    // Host value 0..1 to plain value and back, through the first control
    // registered under the id. An id without controls reads 0 both ways.
    float getParameterRastered(int id, float normalized);
    float getParameterNormalized(int id, float value);

    // Toolkit event thread: opens and closes one edit of the id in the graph.
    void beginEdit(int id);
    void endEdit(int id);

    // Once, while the editor process wires its mirror graph.
    void setAudioGraph(AudioGraph* audioGraph)
    {
        hxassert(audioGraph != 0);
        m_audioGraph = audioGraph;
    }
    AudioGraph* getAudioGraph() const { return m_audioGraph; }

    // Shows every value that reached a control from another thread since the
    // last call (the controls also do it at the toolkit's idle).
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

protected:
    // The first registered control whose type is a waveform control, or null.
    AudioControl* findWaveControl() const;
    // Takes the root panel back into the hidden frame and deletes the wrapper
    // of the host's window (which leaves that window untouched).
    void releaseHostWindow();
    // Lets go of a host window the host destroyed while the editor was open.
    void settleHostWindow();
    // True while the editor is shown in a host window.
    bool hasHostWindow() const;
    // The heights of the host window's own X children (the editor's left
    // out).
    std::vector<double> hostChildHeights() const;
    // The root panel back into the hidden frame.
    void takeBackRootPanel();

    // Parameter id -> its controls in registration order; ids ascending. No
    // list is empty and no control is listed twice under one id.
    std::map<int, std::list<AudioControl*>> m_audioControls;
    // Every registered control once, in order of first registration.
    std::vector<AudioControl*> m_ownedControls;
    AudioGraph* m_audioGraph;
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
    bool m_aboutScreenDismissed = false;

private:
    void runButtonHandler(std::vector<ButtonHandler> const& handlers, int id);
};

} // namespace hx
