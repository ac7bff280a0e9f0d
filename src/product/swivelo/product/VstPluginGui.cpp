/*
 * Builds and runs the plug-in editor for a Plugin graph. When an application panel exists, the
 * constructor creates the menus, the speed knob with its caption and value display, the rotated
 * waveform editor, the command buttons, the splash area and the info label. Host values go through
 * setParameter to the base class. For the visible-wave and LFO-type ids they also go to a
 * PendingValue, whose stored value the toolkit's idle handler applies. Bypass changes and
 * recomputed curves take the same idle path, and repaintWaveView then redraws the wave editor.
 * Each command button forwards to one WaveControl operation.
 */
#include "product/swivelo/product/VstPluginGui.h"

#include "audio/base/Parameter.h"
#include "audio/base/Port.h"
#include "gui/base/Bitmaps.h"
#include "gui/base/ImagePanel.h"
#include "gui/base/SkinImages.h"
#include "gui/control/InfoLabel.h"
#include "gui/control/Knob.h"
#include "gui/control/Label.h"
#include "gui/control/Menu.h"
#include "gui/control/ParamDisplay.h"
#include "gui/control/Splash.h"
#include "gui/control/SplashClickArea.h"
#include "gui/control/WaveControl.h"
#include "product/swivelo/product/GlobalConstants.h"
#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/ProductEditorLayout.h"
#include "shared/Globals.h"
#include "shared/HxAssert.h"

#include <wx/panel.h>

#include <cmath>
#include <cstring>

namespace hx {

namespace {

Plugin* requirePlugin(AudioGraph* graph)
{
    // dynamic_cast yields null for a graph of any other type; the assertion catches that before
    // m_plugin is used.
    Plugin* plugin = dynamic_cast<Plugin*>(graph);
    hxassert(plugin != 0);
    return plugin;
}

// Unset colours: the state keeps the normal colour.
wxColour const kUnset;
wxColour const kMenuText(20, 20, 20);
wxColour const kInactiveText(90, 90, 90);
// The value display's text colour and its hover colours; addKnob passes them with kInactiveText
// between the two hovers.
wxColour const kDisplayText(60, 0, 0);
wxColour const kDisplayHover(160, 60, 60);
wxColour const kDisplayInactiveHover(160, 160, 160);
// The toolkit's centre alignment (horizontal and vertical).
wxAlignment const kCentred = static_cast<wxAlignment>(wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);

// The command buttons: a 54 x 18 strip (three 18 x 18 frames side by side)
// of the button image at each strip row.
struct ButtonRow
{
    int x;
    int y;
    // Y offset of the button's 54 x 18 source rectangle in the strip bitmap; that rectangle's x is
    // always 0.
    int stripRow;
    // Runs on a plain click; asEditorHandler converts it to the base class's handler type.
    void (VstPluginGui::*clicked)();
    // Null where shift-click has no action of its own; asEditorHandler keeps the null.
    void (VstPluginGui::*shiftClicked)();
    // Help text handed to addButton with the button.
    char const* info;
};

// buildPanel turns each row into one button, in this order.
ButtonRow const kButtons[] = {
    {360, 28, 0, &VstPluginGui::zoomWidth, nullptr, "Scale the displayed modulation."},
    {314, 28, 29, &VstPluginGui::waveMirrorXAxis, nullptr, "Switch left and right channel."},
    {314, 50, 58, &VstPluginGui::waveScaleDiv, &VstPluginGui::waveScaleDivPrecise,
     "Narrow pan modulation.\n\nSHIFT-click for precise adjustments."},
    {314, 72, 78, &VstPluginGui::waveScaleMult, &VstPluginGui::waveScaleMultPrecise,
     "Wider pan modulation.\n\nSHIFT-click for precise adjustments."},
    {314, 94, 98, &VstPluginGui::waveDiv, &VstPluginGui::waveDivPrecise,
     "Move to right.\n\nSHIFT-click for precise adjustments."},
    {314, 116, 118, &VstPluginGui::waveDivMove, &VstPluginGui::waveDivMovePrecise,
     "Move to left.\n\nSHIFT-click for precise adjustments."},
    {314, 138, 138, &VstPluginGui::waveMoveLeft, &VstPluginGui::waveMoveLeftPrecise,
     "Move up in time.\n\nSHIFT-click for precise adjustments."},
    {314, 160, 158, &VstPluginGui::waveMoveRight, &VstPluginGui::waveMoveRightPrecise,
     "Move down in time.\n\nSHIFT-click for precise adjustments."},
    {337, 28, 187, &VstPluginGui::waveFlat, nullptr, "Select a flat waveform."},
    {337, 50, 207, &VstPluginGui::waveSine, nullptr, "Select a classic analogue waveform: Sine"},
    {337, 72, 227, &VstPluginGui::waveTriangle, nullptr, "Select a classic analogue waveform: Triangle"},
    {337, 94, 247, &VstPluginGui::waveRandom, nullptr,
     "Generate a random waveform. It will have the same number of points as the current waveform."},
    {360, 50, 276, &VstPluginGui::waveCopy, nullptr, "Take a snapshot of the current waveform."},
    {360, 72, 296, &VstPluginGui::wavePaste, nullptr, "Recall the last snapshot."},
};

AudioEditor::ButtonHandler asEditorHandler(void (VstPluginGui::*handler)())
{
    // Converts a VstPluginGui member pointer to the base's handler type; such a pointer may only
    // be called on a VstPluginGui object.
    return handler != nullptr ? static_cast<AudioEditor::ButtonHandler>(handler) : nullptr;
}

// The update page: the maker's web application with the product and version.
wxString updateUrl()
{
    return wxString("https://") + GlobalConstants::WEB_HOST +
           "/web_app.py?page_name=update&product=swivelo&version=" + GlobalConstants::VERSION_STRING;
}

} // namespace

// m_plugin is set before buildPanel runs. m_parameterHandlers gets one null slot per graph
// parameter, so an id indexes it directly.
VstPluginGui::VstPluginGui(Globals* globals, AudioGraph* plugin)
    : AudioEditor(globals, bmp_background_xpm)
    , m_plugin(requirePlugin(plugin))
    , m_isOpen(false)
    , m_parameterHandlers(static_cast<size_t>(plugin->getParameterCount()), nullptr)
    , m_waveControl(nullptr)
    , m_splashClickArea(nullptr)
    , m_waveRepaintPending(false)
    , m_bypass()
    , m_visibleWave()
    , m_lfoType()
{
    // With no application panel, no controls are built and m_waveControl stays null. setParameter,
    // pluginBypassed, applyPendingUpdates and repaintWaveView all check for that.
    if (m_appPanel != nullptr) {
        buildPanel();
    }
    // Also without windows (no display): the graph and the shell send texts
    // through the Globals, which must find a listener.
    getGlobals()->setInfoLabelListener(this);
    // The splash is shown only when the base class created one.
    if (m_splash != nullptr) {
        m_splash->display();
    }
}

// Called once, from the constructor, and only when m_appPanel exists. Every control is parented to
// m_appPanel and registered with the base class.
void VstPluginGui::buildPanel()
{
    Globals* globals = getGlobals();
    // The menus' entries come from the layout, which the shell's conversions
    // of host values are built from too.
    addMenu(m_plugin->m_parameterInterpolation, 316, 434, bmp_menu_quality_xpm, nullptr);
    // Visible wave and LFO type are the only controls with handlers. pendingValueFor knows only
    // these two ids, so a handler for any other control also needs its own PendingValue there.
    addMenu(m_plugin->m_parameterVisibleWave, 340, 220, bmp_menu_xpm, &VstPluginGui::setVisibleWave);
    addMenu(m_plugin->m_parameterUsedWave, 340, 286, bmp_menu_xpm, nullptr);
    addMenu(m_plugin->m_parameterLfoType, 340, 307, bmp_menu_xpm, &VstPluginGui::setLfoType);
    addMenu(m_plugin->m_parameterLoopLength, 340, 328, bmp_menu_xpm, nullptr);
    // The knob gets a null handler, so for the speed id setParameter only forwards the value to
    // the base class.
    addKnob(m_plugin->m_parameterSpeed, "Speed", 365, 328, convertLfoSpeed, nullptr);

    // The waveform editor: rotated, so its time axis (610) runs downwards and
    // it is 272 wide on screen. Its view is made when the editor first shows
    // it (every open makes it anew in the host's window anyway).
    int const base = m_plugin->m_waveParameterX[0][0]->getPort()->getId();
    m_waveControl = new WaveControl(globals, this, m_appPanel, base, 20, 24, 610, 272, false, 0.0f, 1.0f, true, false,
                                    nullptr, false);
    for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
        // Gives the control each wave's curve buffer and sample count; visibleCurveChanged later
        // reads the same buffers.
        m_waveControl->setSignal(w, m_plugin->getWaveSignalForGui(w), m_plugin->getWaveSignalForGuiSamples(w));
    }
    for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
        for (int p = 0; p < Plugin::POINT_COUNT; ++p) {
            Parameter* const pointParameters[] = {m_plugin->m_waveParameterX[w][p], m_plugin->m_waveParameterY[w][p],
                                                  m_plugin->m_waveParameterType[w][p]};
            // Each X, Y and type parameter is seeded with its current port value and registered
            // under its own id, so one WaveControl serves three ids per point.
            for (Parameter* parameter : pointParameters) {
                int id = parameter->getPort()->getId();
                m_waveControl->setValue(id, parameter->getPort()->getValue());
                registerAudioControl(id, m_waveControl);
            }
        }
    }

    for (ButtonRow const& row : kButtons) {
        addButton(row.x, row.y, bmp_wave_buttons_xpm, asEditorHandler(row.clicked), asEditorHandler(row.shiftClicked),
                  nullptr, nullptr, m_appPanel, row.info, wxRect(0, row.stripRow, 54, 18), 3, true);
    }

    m_splashClickArea = new SplashClickArea(globals, this, m_appPanel, m_splash, bmp_background_xpm, 400, 13, 74, 42,
                                            m_bitmaps->getBitmap(bmp_logo_mouse_over_xpm));
    m_splash->setUpdateInfo(wxString("Current version is ") + GlobalConstants::VERSION_STRING + " | Check for updates",
                            updateUrl(), 31, 540);

    m_infoLabel = new InfoLabel(globals, this, m_appPanel, 320, 479, 140, 80, "", bmp_background_xpm, 13,
                                static_cast<wxAlignment>(0), kMenuText, true);

    // What other threads flag is applied when the toolkit next idles.
    m_rootPanel->Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        // Runs on the toolkit thread, where the handlers may show and hide windows; Skip lets
        // other idle handlers see the event too.
        applyPendingUpdates();
        event.Skip();
    });
}

VstPluginGui::~VstPluginGui()
{
    // Clears the listener only while it is still this editor, so another editor that registered
    // itself later stays hooked.
    if (getGlobals() != nullptr && getGlobals()->getInfoLabelListener() == this) {
        // Texts sent after this must find no editor.
        getGlobals()->setInfoLabelListener(nullptr);
    }
    // Releases the handler table's storage before the base class destructor runs.
    m_parameterHandlers.clear();
    m_parameterHandlers.shrink_to_fit();
}

// Creates the menu for the parameter's id and fills it with the layout's entries in order,
// separators included. The handler goes into that id's slot; at() throws std::out_of_range for an
// id at or beyond the parameter count.
Menu* VstPluginGui::addMenu(Parameter* parameter, int x, int y, char const* const* xpm, ParameterHandler handler)
{
    int id = parameter->getPort()->getId();
    Menu* menu =
        new Menu(getGlobals(), this, m_appPanel, id, x, y, 11, xpm, 2, 0, 0, kMenuText, kUnset, kInactiveText, kUnset);
    for (std::string const& entry : ProductEditorLayout::getMenuEntries(*m_plugin, id)) {
        // The layout's texts are UTF-8, and the explicit length makes the conversion independent
        // of any terminator.
        menu->addEntry(wxString::FromUTF8(entry.data(), entry.size()));
    }
    registerAudioControl(menu);
    m_parameterHandlers.at(static_cast<size_t>(id)) = handler;
    return menu;
}

// Puts three controls on one id: the knob, a caption 5 px left of it and 30 px below, and a value
// display 41 px below. Example: a knob at (365, 328) gives a caption at (360, 358) and a display
// at (360, 369). The knob and the display start from the port's current value.
void VstPluginGui::addKnob(Parameter* parameter, wxString label, int x, int y, StringConverter converter,
                           ParameterHandler handler)
{
    int id = parameter->getPort()->getId();
    float value = parameter->getPort()->getValue();
    Knob* knob = new Knob(getGlobals(), this, m_appPanel, id, x, y, 33, m_bitmaps->getBitmap(bmp_knob_on_xpm), nullptr);
    knob->setValue(value);
    registerAudioControl(knob);
    Label* caption = new Label(getGlobals(), this, m_appPanel, x - 5, y + 30, 43, 13, label, bmp_background_xpm, 11,
                               kCentred, id, 0, 0, kMenuText, kUnset, kInactiveText, kUnset, false);
    registerAudioControl(caption);
    ParamDisplay* display =
        new ParamDisplay(getGlobals(), this, m_appPanel, id, x - 5, y + 41, 43, 14, bmp_background_xpm, 11, kCentred,
                         kDisplayText, kDisplayHover, kInactiveText, kDisplayInactiveHover);
    display->setStringConverter(converter);
    display->setValue(value);
    registerAudioControl(display);
    m_parameterHandlers.at(static_cast<size_t>(id)) = handler;
}

bool VstPluginGui::open(void* nativeWindow)
{
    bool opened = AudioEditor::open(nativeWindow);
    // A refused window leaves the editor closed.
    m_isOpen = opened;
    return opened;
}

void VstPluginGui::close()
{
    AudioEditor::close();
    m_isOpen = false;
}

// The base class always gets the value first. Only ids with a stored handler go further, and their
// handler is passed, as a callback, to that id's PendingValue through applyOrStore.
void VstPluginGui::setParameter(int id, float value)
{
    AudioEditor::setParameter(id, value);
    if (m_waveControl == nullptr) {
        return; // no windows (no display): nothing to show or hide
    }
    // The bounds check keeps out-of-range host ids from indexing the table; ids with no handler
    // stop here.
    if (id < 0 || static_cast<size_t>(id) >= m_parameterHandlers.size() || m_parameterHandlers[id] == nullptr) {
        return;
    }
    // The handlers show and hide windows, which only the toolkit thread may do.
    ParameterHandler const handler = m_parameterHandlers[id];
    // The lambda captures handler and id by value, so it stays usable if it is stored and run
    // later by the idle handler.
    pendingValueFor(id)->applyOrStore(value, [this, handler, id](float v) { (this->*handler)(id, v); });
}

// An id that is not the visible wave's is asserted to be the LFO type's and gets m_lfoType.
PendingValue* VstPluginGui::pendingValueFor(int id)
{
    if (id == m_plugin->m_parameterVisibleWave->getPort()->getId()) {
        return &m_visibleWave;
    }
    hxassert(id == m_plugin->m_parameterLfoType->getPort()->getId());
    return &m_lfoType;
}

// Only sets an atomic flag with release ordering, so any thread may call it; repaintWaveView takes
// the flag with an acq_rel exchange.
void VstPluginGui::waveDisplayChanged()
{
    m_waveRepaintPending.store(true, std::memory_order_release);
}

// The flag is stored as 1 or 0 to fit the float PendingValue, and the callback turns it back with
// v != 0.
void VstPluginGui::pluginBypassed(bool bypassed)
{
    if (m_waveControl == nullptr) {
        return;
    }
    m_bypass.applyOrStore(bypassed ? 1.0f : 0.0f, [this](float v) { m_waveControl->pluginBypassed(v != 0.0f); });
}

// Bypass, visible wave and LFO type are applied before the repaint, so visibleCurveChanged
// compares against the wave that setVisibleWave has just made visible.
void VstPluginGui::applyPendingUpdates()
{
    if (m_waveControl == nullptr) {
        return;
    }
    m_bypass.applyPending([this](float v) { m_waveControl->pluginBypassed(v != 0.0f); });
    int const visibleWaveId = m_plugin->m_parameterVisibleWave->getPort()->getId();
    m_visibleWave.applyPending([this, visibleWaveId](float v) { setVisibleWave(visibleWaveId, v); });
    int const lfoTypeId = m_plugin->m_parameterLfoType->getPort()->getId();
    m_lfoType.applyPending([this, lfoTypeId](float v) { setLfoType(lfoTypeId, v); });
    if (!m_waveRepaintPaced) {
        repaintWaveView();
    }
}

// Also passes the setting to the WaveControl when one exists; without windows only the flag is
// kept.
void VstPluginGui::setWaveRepaintPaced(bool paced)
{
    m_waveRepaintPaced = paced;
    if (m_waveControl != nullptr) {
        m_waveControl->setRepaintDeferred(paced);
    }
}

// Point edits take precedence over curve changes. The pending flag is consumed, and the shown copy
// updated, even when the points branch draws. The result reports whether either branch drew.
bool VstPluginGui::repaintWaveView()
{
    if (m_waveControl == nullptr) {
        return false;
    }
    bool const pointsChanged = m_waveControl->isRepaintRequested();
    // A recomputed curve is shown only when it is the visible wave's and
    // came out different from the one shown last.
    bool const curveChanged = m_waveRepaintPending.exchange(false, std::memory_order_acq_rel) && visibleCurveChanged();
    if (pointsChanged) {
        m_waveControl->repaintIfRequested();
    } else if (curveChanged) {
        m_waveControl->refreshView();
    }
    return pointsChanged || curveChanged;
}

// Keeps a copy of the last shown curve and its wave number. Returns false only when the wave and
// every sample match bit for bit, and otherwise replaces the copy. Because memcmp compares bits,
// +0.0 and -0.0 count as a change.
bool VstPluginGui::visibleCurveChanged()
{
    int const wave = m_waveControl->m_visibleWaveNumber;
    float const* const curve = m_plugin->getWaveSignalForGui(wave);
    std::size_t const samples = static_cast<std::size_t>(m_plugin->getWaveSignalForGuiSamples(wave));
    if (wave == m_shownCurveWave && m_shownCurve.size() == samples &&
        std::memcmp(m_shownCurve.data(), curve, samples * sizeof(float)) == 0) {
        return false;
    }
    m_shownCurveWave = wave;
    m_shownCurve.assign(curve, curve + samples);
    return true;
}

// Truncates toward zero and clamps: 2.7 gives 2, -1 and NaN give 0, and any value at or above
// WAVE_COUNT - 1 gives that last index. !(value >= 0) is true for NaN, which value < 0 would miss.
int VstPluginGui::boundVisibleWave(float value)
{
    if (!(value >= 0.0f)) {
        return 0; // NaN and negatives
    }
    if (value >= static_cast<float>(Plugin::WAVE_COUNT - 1)) {
        return Plugin::WAVE_COUNT - 1;
    }
    return static_cast<int>(value);
}

// 1 or more is Fixed, the second entry of the LFO type menu; anything below 1, and NaN, is Beat.
bool VstPluginGui::isFixedLfoType(float value)
{
    return value >= 1.0f;
}

// The id is unused; it is there because every handler shares the (id, value) signature.
void VstPluginGui::setVisibleWave(int, float value)
{
    m_waveControl->setVisibleWave(boundVisibleWave(value));
}

// Beat shows the loop length menu and hides the knob, and Fixed does the reverse, so exactly one
// of the two is visible.
void VstPluginGui::setLfoType(int, float value)
{
    int loopLengthId = m_plugin->m_parameterLoopLength->getPort()->getId();
    int speedId = m_plugin->m_parameterSpeed->getPort()->getId();
    bool fixed = isFixedLfoType(value);
    setVisible(loopLengthId, !fixed);
    setVisible(speedId, fixed);
}

// Each button method forwards to one WaveControl call. The Precise variants are the shift-click
// handlers and pass true.
void VstPluginGui::zoomWidth()
{
    m_waveControl->zoomWidth();
}
void VstPluginGui::waveMirrorXAxis()
{
    m_waveControl->waveMirrorXAxis();
}
void VstPluginGui::waveScaleDiv()
{
    m_waveControl->waveScaleDiv(false);
}
void VstPluginGui::waveScaleDivPrecise()
{
    m_waveControl->waveScaleDiv(true);
}
void VstPluginGui::waveScaleMult()
{
    m_waveControl->waveScaleMult(false);
}
void VstPluginGui::waveScaleMultPrecise()
{
    m_waveControl->waveScaleMult(true);
}
void VstPluginGui::waveDiv()
{
    m_waveControl->waveDiv(false);
}
void VstPluginGui::waveDivPrecise()
{
    m_waveControl->waveDiv(true);
}
void VstPluginGui::waveDivMove()
{
    m_waveControl->waveDivMove(false);
}
void VstPluginGui::waveDivMovePrecise()
{
    m_waveControl->waveDivMove(true);
}
void VstPluginGui::waveMoveLeft()
{
    m_waveControl->waveMoveLeft(false);
}
void VstPluginGui::waveMoveLeftPrecise()
{
    m_waveControl->waveMoveLeft(true);
}
void VstPluginGui::waveMoveRight()
{
    m_waveControl->waveMoveRight(false);
}
void VstPluginGui::waveMoveRightPrecise()
{
    m_waveControl->waveMoveRight(true);
}
void VstPluginGui::waveFlat()
{
    m_waveControl->waveFlat();
}
void VstPluginGui::waveSine()
{
    m_waveControl->waveSine();
}
void VstPluginGui::waveTriangle()
{
    m_waveControl->waveTriangle();
}
void VstPluginGui::waveRandom()
{
    m_waveControl->waveRandom();
}
void VstPluginGui::waveCopy()
{
    m_waveControl->waveCopy();
}
void VstPluginGui::wavePaste()
{
    m_waveControl->wavePaste();
}

} // namespace hx
