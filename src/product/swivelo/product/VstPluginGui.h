#pragma once

#include "gui/AudioEditor.h"
#include "gui/base/PendingValue.h"
#include "gui/control/StringConverter.h"
#include "gui/event/WaveControlListener.h"

#include <atomic>
#include <vector>

namespace hx {

class AudioGraph;
class Menu;
class Parameter;
class Plugin;
class SplashClickArea;
class WaveControl;

// This product's editor: the editor base with every control of the panel laid
// out on the background (five menus, the speed knob with its caption and value
// display, the waveform editor, fourteen command buttons, the logo, the update
// link and the information line), and the product's rules on top of the
// parameter routing: which wave the waveform editor shows, and which of
// "Loop Length" and the speed controls the LFO type shows.
//
// It runs in the editor process on its mirror graph, where every value and
// notice arrives on the toolkit's thread. The windows are touched only
// there; a value that reached setParameter or pluginBypassed on another
// thread would go through a PendingValue each, as the controls' values do
// (the newest wins, one set on the toolkit thread clears an older one still
// pending), applied at the toolkit's next idle event. The waveform notices
// only raise a flag, taken by applyPendingUpdates() or repaintWaveView().
class VstPluginGui : public AudioEditor, public WaveControlListener
{
public:
    typedef void (VstPluginGui::*ParameterHandler)(int id, float value);

    // Toolkit thread. `plugin` must be the product's graph.
    VstPluginGui(Globals* globals, AudioGraph* plugin);
    VstPluginGui(VstPluginGui const&) = delete;
    VstPluginGui& operator=(VstPluginGui const&) = delete;
    ~VstPluginGui() override;

    bool open(void* nativeWindow) override;
    void close() override;

    // Any thread that stores a graph parameter: the controls of the id get
    // the value, then the id's product handler runs (on the toolkit thread at
    // once, from other threads at the toolkit thread's next idle).
    void setParameter(int id, float value) override;

    // The thread that ran a waveform recomputation: raises the repaint flag
    // and nothing else (no allocation, no lock, no toolkit call).
    void waveDisplayChanged() override;
    // The effect's bypass state as the mirror reads it (true while
    // suspended); off the toolkit thread it is handled as setParameter
    // handles it.
    void pluginBypassed(bool bypassed) override;

    // Toolkit thread (the root panel's idle event): applies what other
    // threads flagged (the waveform repaint, the bypass look, the visible
    // wave, the LFO type). While the view's frames are paced, the waveform
    // repaint waits for repaintWaveView().
    void applyPendingUpdates();
    // Toolkit thread. Paced, the waveform view repaints for changed points
    // and a recomputed curve only when repaintWaveView() is called: the
    // editor process calls it at the pace the view can afford.
    void setWaveRepaintPaced(bool paced);
    // Toolkit thread: repaints the waveform view when its points or its
    // curve changed since the last repaint; true when it asked for one.
    bool repaintWaveView();

    // The "Visible Wave" value as the waveform editor takes it: truncated and
    // clamped to 0..9, NaN as 0.
    static int boundVisibleWave(float value);
    // The "LFO Type" value as the oscillator reads it: "Fixed" (true) from 1
    // on, "Beat" below 1 and for NaN.
    static bool isFixedLfoType(float value);

    // Toolkit thread: the product handlers.
    void setVisibleWave(int id, float value);
    void setLfoType(int id, float value);

    // Toolkit event thread: the command buttons' click and SHIFT-click
    // handlers, each one command of the waveform editor.
    void zoomWidth();
    void waveMirrorXAxis();
    void waveScaleDiv();
    void waveScaleDivPrecise();
    void waveScaleMult();
    void waveScaleMultPrecise();
    void waveDiv();
    void waveDivPrecise();
    void waveDivMove();
    void waveDivMovePrecise();
    void waveMoveLeft();
    void waveMoveLeftPrecise();
    void waveMoveRight();
    void waveMoveRightPrecise();
    void waveFlat();
    void waveSine();
    void waveTriangle();
    void waveRandom();
    void waveCopy();
    void wavePaste();

    // Read access for the shell and for tests.
    Plugin* getPlugin() const { return m_plugin; }
    bool isOpen() const { return m_isOpen; }
    std::vector<ParameterHandler> const& getParameterHandlers() const { return m_parameterHandlers; }
    WaveControl* getWaveControl() const { return m_waveControl; }
    SplashClickArea* getSplashClickArea() const { return m_splashClickArea; }
    bool isWaveRepaintPending() const { return m_waveRepaintPending.load(std::memory_order_acquire); }

private:
    // Toolkit thread: every control of the panel, the logo, the link and the
    // information line.
    void buildPanel();
    Menu* addMenu(Parameter* parameter, int x, int y, char const* const* xpm, ParameterHandler handler);
    void addKnob(Parameter* parameter, wxString label, int x, int y, StringConverter converter,
                 ParameterHandler handler);

    Plugin* m_plugin;
    bool m_isOpen;
    std::vector<ParameterHandler> m_parameterHandlers;
    WaveControl* m_waveControl;
    SplashClickArea* m_splashClickArea;

    // Toolkit thread: whether the visible wave's curve differs from the one
    // last shown by repaintWaveView() (and notes it as shown).
    bool visibleCurveChanged();

    // The hand-off of the id's value to its handler: "Visible Wave" and "LFO
    // Type" have one each.
    PendingValue* pendingValueFor(int id);

    // Flagged by other threads (or the recomputation), taken by
    // applyPendingUpdates().
    std::atomic<bool> m_waveRepaintPending;
    bool m_waveRepaintPaced = false;
    // The curve repaintWaveView() last had shown, and its wave.
    std::vector<float> m_shownCurve;
    int m_shownCurveWave = -1;
    PendingValue m_bypass; // 1 bypassed, 0 not
    PendingValue m_visibleWave;
    PendingValue m_lfoType;
};

} // namespace hx
