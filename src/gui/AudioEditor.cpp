#include "gui/AudioEditor.h"

#include "audio/base/AudioGraph.h"
#include "gui/base/Bitmaps.h"
#include "gui/base/HiddenFrame.h"
#include "gui/base/ImagePanel.h"
#include "gui/base/SkinImages.h"
#include "gui/base/WxWindow.h"
#include "gui/base/X11ErrorTrap.h"
#include "gui/control/AudioControl.h"
#include "gui/control/Button.h"
#include "gui/control/InfoLabel.h"
#include "gui/control/Splash.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace hx {

namespace {

// The heights of the host window's direct children, leaving out the wrapper's
// own window (which the toolkit placed among them). A window the host has
// destroyed meanwhile yields no heights: its X errors are trapped, never left
// to the toolkit's handler, which would end the host's process.
std::vector<double> hostWindowChildHeights(void* nativeWindow, WxWindow* wrapper)
{
    std::vector<double> heights;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (nativeWindow == nullptr || gdkDisplay == nullptr || !GDK_IS_X11_DISPLAY(gdkDisplay)) {
        return heights;
    }
    Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    Window host = static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeWindow));
    Window const own = wrapper != nullptr ? static_cast<Window>(wrapper->GetOwnXWindow()) : None;
    X11ErrorTrap trap;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, host, &root, &parent, &children, &count) != 0 && children != nullptr) {
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == own) {
                continue;
            }
            Window childRoot = None;
            int x = 0;
            int y = 0;
            unsigned int width = 0;
            unsigned int height = 0;
            unsigned int border = 0;
            unsigned int depth = 0;
            if (XGetGeometry(display, children[i], &childRoot, &x, &y, &width, &height, &border, &depth) != 0) {
                heights.push_back(static_cast<double>(height));
            }
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    if (trap.failed()) {
        heights.clear();
    }
    return heights;
}

} // namespace

AudioEditor::AudioEditor(Globals* globals)
    : GlobalsProvider(globals)
    , m_audioGraph(nullptr)
    , m_infoLabel(nullptr)
    , m_toolkitEntered(false)
    , m_bitmaps(nullptr)
    , m_width(0)
    , m_height(0)
    , m_frame(nullptr)
    , m_rootPanel(nullptr)
    , m_appPanel(nullptr)
    , m_splash(nullptr)
    , m_presetsPanel(nullptr)
    , m_hostWindow(nullptr)
{
}

AudioEditor::AudioEditor(Globals* globals, char const* const* backgroundXpm)
    : AudioEditor(globals)
{
    hxassert(backgroundXpm != 0);
    // The editor process starts the toolkit before it builds the editor;
    // without it (no display) a window made now would end the process.
    m_toolkitEntered = wxTheApp != nullptr && gdk_display_get_default() != nullptr;
    if (!m_toolkitEntered) {
        return;
    }
    m_bitmaps = Bitmaps::getInstance();
    wxBitmap* background = m_bitmaps->getBitmap(backgroundXpm);
    hxassert(background != 0);
    m_width = background->GetWidth();
    m_height = background->GetHeight();
    // Never shown: it only holds the window tree while the host shows none.
    m_frame = new HiddenFrame();
    // A top-level window stretches a sole child over its client area unless
    // it lays out by sizers; with none, the root panel keeps its own size.
    m_frame->SetAutoLayout(true);
    m_rootPanel = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(m_width, m_height),
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_appPanel = new ImagePanel(globals, m_rootPanel, background);
    m_splash = new Splash(globals, this, m_rootPanel, m_appPanel, bmp_splash_xpm);
}

AudioEditor::~AudioEditor()
{
    // Destroyed while open: out of the host's window first.
    releaseHostWindow();
    // Deleted at once, not through the toolkit's deferred destruction: the
    // graph may still mirror a value, and it must find no control half gone.
    for (Button*& button : m_buttons) {
        delete button;
        button = nullptr;
    }
    m_buttons.clear();
    // The information line is owned here once set; when it was also
    // registered as a control it goes with the controls.
    bool infoLabelIsControl =
        std::find(m_ownedControls.begin(), m_ownedControls.end(), m_infoLabel) != m_ownedControls.end();
    m_audioControls.clear();
    for (AudioControl*& control : m_ownedControls) {
        delete control;
        control = nullptr;
    }
    m_ownedControls.clear();
    delete m_splash;
    m_splash = nullptr;
    if (!infoLabelIsControl) {
        delete m_infoLabel;
    }
    m_infoLabel = nullptr;
    // The toolkit destroys the windows still inside it (the logo area).
    delete m_appPanel;
    m_appPanel = nullptr;
    delete m_presetsPanel;
    m_presetsPanel = nullptr;
    delete m_rootPanel;
    m_rootPanel = nullptr;
    delete m_frame;
    m_frame = nullptr;
    m_toolkitEntered = false;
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

bool AudioEditor::open(void* nativeWindow)
{
    // Without a window tree there is nothing to show; a null window is the
    // host's fault and is refused.
    if (m_rootPanel == nullptr || nativeWindow == nullptr) {
        return false;
    }
    settleHostWindow();
    bool const sameWindow =
        m_hostWindow != nullptr && m_hostWindow->GetNativeWindow() == nativeWindow && m_hostWindow->IsAdopted();
    if (!sameWindow) {
        releaseHostWindow();
    }
    if (m_hostWindow == nullptr) {
        WxWindow* wrapper = new WxWindow(nativeWindow);
        if (!wrapper->IsAdopted()) {
            // An unknown or destroyed window: the panel stays in its frame.
            delete wrapper;
            return false;
        }
        m_hostWindow = wrapper;
        m_hostWindow->SetAutoLayout(true);
        // The client size: on a desktop with a window manager the toolkit
        // would take the size of a decorated frame's borders off a plain
        // size.
        m_hostWindow->SetClientSize(m_width, m_height);
        m_hostWindow->Show(true);
    }
    m_rootPanel->Reparent(m_hostWindow);
    m_rootPanel->SetSize(0, 0, m_width, m_height);
    adaptPositionToHostWindow(nativeWindow);
    if (isFloatingWindow() || m_aboutScreenDismissed) {
        m_splash->Show(false);
        m_appPanel->Show(true);
        ShowOpenGL(true);
        // The view is made anew after the re-parenting.
        ShowOpenGL(false);
        ShowOpenGL(true);
    } else {
        // Embedded hosts open on the about screen until it was dismissed once;
        // a click on it reveals the editor and makes the view.
        ShowOpenGL(false);
        m_appPanel->Show(false);
        m_splash->Show(true);
    }
    m_rootPanel->Refresh(true, nullptr);
    m_rootPanel->Update();
    return true;
}

void AudioEditor::close()
{
    if (m_hostWindow == nullptr) {
        return;
    }
    releaseHostWindow();
}

void AudioEditor::endGestures()
{
    bool const windowsGone = m_hostWindow != nullptr && m_hostWindow->IsHostGone();
    for (AudioControl* control : m_ownedControls) {
        control->endGesture(windowsGone);
    }
}

void AudioEditor::settleHostWindow()
{
    if (m_hostWindow != nullptr && m_hostWindow->IsHostGone()) {
        releaseHostWindow();
    }
}

bool AudioEditor::hasHostWindow() const
{
    return m_hostWindow != nullptr;
}

void AudioEditor::takeBackRootPanel()
{
    if (m_rootPanel == nullptr || m_frame == nullptr || m_rootPanel->GetParent() == m_frame) {
        return;
    }
    m_rootPanel->Reparent(m_frame);
    m_rootPanel->SetSize(0, 0, m_width, m_height);
}

void AudioEditor::releaseHostWindow()
{
    if (m_hostWindow == nullptr) {
        return;
    }
    endGestures();
    // When the host destroyed its window, ours inside it went too: every
    // request below about them fails, harmlessly, inside the trap, and the
    // toolkit makes the panel's windows anew in the frame when it is next
    // shown.
    X11ErrorTrap trap;
    // The view's GL context belongs to a window inside the host's: it goes
    // first, and an open makes it again.
    ShowOpenGL(false);
    if (m_rootPanel != nullptr && m_rootPanel->GetParent() == m_hostWindow) {
        // Deleting a wrapper destroys the children still inside it.
        takeBackRootPanel();
    }
    // A wrapper kept after close would sit inside a window the host destroys
    // next; deleting it moves its own window out of the host's first.
    delete m_hostWindow;
    m_hostWindow = nullptr;
}

int AudioEditor::getOffsetForHostHeights(std::vector<double> const& heights, int editorHeight)
{
    int largest = 0;
    for (double height : heights) {
        if (!(height > 0.0)) {
            continue;
        }
        // Truncated toward zero, and bounded to what an int holds.
        double truncated = std::trunc(std::min(height, static_cast<double>(std::numeric_limits<int>::max())));
        int value = static_cast<int>(truncated);
        if (value > largest) {
            largest = value;
        }
    }
    return static_cast<int>(static_cast<long long>(largest) - editorHeight);
}

std::vector<double> AudioEditor::hostChildHeights() const
{
    std::vector<double> heights;
    if (m_hostWindow == nullptr || m_hostWindow->GetNativeWindow() == nullptr) {
        return heights;
    }
    return hostWindowChildHeights(m_hostWindow->GetNativeWindow(), m_hostWindow);
}

void AudioEditor::adaptPositionToHostWindow(void*)
{
    if (!hasHostWindow() || m_rootPanel == nullptr) {
        return;
    }
    std::vector<double> heights = hostChildHeights();
    if (heights.empty()) {
        return;
    }
    int dy = getOffsetForHostHeights(heights, m_height);
    if (dy > 0) {
        m_rootPanel->SetSize(0, dy, -1, -1, 0);
        if (m_hostWindow != nullptr) {
            // The wrapper grows so that the moved panel stays inside it.
            m_hostWindow->SetClientSize(m_width, m_height + dy);
        }
    }
}

int AudioEditor::getOffsetToHostWindow()
{
    if (!hasHostWindow()) {
        return 0;
    }
    return getOffsetForHostHeights(hostChildHeights(), m_height);
}

bool AudioEditor::isFloatingWindow() const
{
    hxassert(hasHostWindow());
    return m_hostWindow->IsFloatingWindow();
}

AudioControl* AudioEditor::findWaveControl() const
{
    for (auto const& idAndControls : m_audioControls) {
        for (AudioControl* control : idAndControls.second) {
            if (std::strstr(typeid(*control).name(), "WaveControl") != nullptr) {
                return control;
            }
        }
    }
    return nullptr;
}

void AudioEditor::ShowOpenGL(bool show)
{
    if (!hasHostWindow()) {
        return;
    }
    if (AudioControl* waveControl = findWaveControl()) {
        waveControl->ShowOpenGL(show);
    }
}

void AudioEditor::RefreshOpenGL()
{
    if (!hasHostWindow()) {
        return;
    }
    if (AudioControl* waveControl = findWaveControl()) {
        waveControl->Refresh(true, nullptr);
        waveControl->Update();
        waveControl->RefreshOpenGL();
    }
}

void AudioEditor::MoveOpenGL(wxPoint)
{
    if (!hasHostWindow()) {
        return;
    }
    if (AudioControl* waveControl = findWaveControl()) {
        waveControl->SetSize(wxDefaultCoord, wxDefaultCoord, -1, -1, 0);
        waveControl->MoveOpenGL(wxDefaultPosition);
    }
}

void AudioEditor::showPresetsPanel()
{
    hxassert(m_presetsPanel != 0);
    m_appPanel->Show(false);
    m_presetsPanel->Show(true);
}

void AudioEditor::showAppPanel()
{
    hxassert(m_presetsPanel != 0);
    m_presetsPanel->Show(false);
    m_appPanel->Show(true);
}

void AudioEditor::infoLabelChanged(std::string const& text)
{
    if (m_infoLabel != nullptr) {
        m_infoLabel->SetLabel(wxString::FromUTF8(text.data(), text.size()));
    }
}

void AudioEditor::infoLabelShowTempText(std::string const& text)
{
    if (m_infoLabel != nullptr) {
        m_infoLabel->showTempText(wxString::FromUTF8(text.data(), text.size()));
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
