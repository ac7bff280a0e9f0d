#pragma once

#include "gui/control/AudioControl.h"

#include <atomic>

namespace hx {

class AudioEditor;
class WaveControlGlCanvas;
class WaveControlGlCanvasFactory;

// The drawn LFO waveforms as the editor holds them: ten waves of twenty point
// slots (X, Y, Type), mirrored from the waveform-point parameters, shown one
// wave at a time in an OpenGL view that this control owns. It converts between
// parameter units and view pixels, finds and inserts points for the view's
// pointer handling, runs the waveform commands, and sends every change to the
// host as its own complete edit.
//
// Geometry is in model coordinates: x along the time axis of one period
// (m_width), y along the value axis (m_height), y = 0 at the top. The rotated
// view swaps the axes on screen.
//
// The fields are public: the view reads and writes the pointer state here.
class WaveControl : public AudioControl
{
public:
    static constexpr int WAVE_COUNT = 10;
    static constexpr int POINT_COUNT = 20;
    // The position grid of one period.
    static constexpr int GRID_STEPS = 8192;

    // Toolkit thread. The factory makes the view; null takes the default one.
    // Without viewAtStart the view is made by the first ShowOpenGL(true): an
    // editor that opens on its about screen then loads no OpenGL driver.
    WaveControl(Globals* globals, AudioEditor* audioEditor, wxWindow* parent, int parameterIdBase, int x, int y,
                int width, int height, bool drawCenterLine, float valueMin, float valueMax, bool rotated,
                bool spectrograph, WaveControlGlCanvasFactory* canvasFactory = nullptr, bool viewAtStart = true);
    ~WaveControl() override;

    // Toolkit event thread.
    bool ProcessEvent(wxEvent& event) override;
    void RefreshOpenGL() override;
    void ShowOpenGL(bool show) override;
    void MoveOpenGL(wxPoint position) override;
    // Toolkit thread: lets go of a held point (each of its moves was a whole
    // edit already).
    void endGesture(bool windowsGone) override;

    using AudioControl::getValue;
    using AudioControl::setValue;
    // Any thread that stores a point parameter: stores one point value (X
    // capped at m_maxX) and asks for a repaint when the visible wave changed.
    // Off the toolkit thread the repaint is only flagged (see
    // repaintIfRequested).
    void setValue(int id, float value) override;
    // Toolkit thread: the repaint flagged by another thread (or deferred),
    // if any.
    void repaintIfRequested();
    bool isRepaintRequested() const { return m_repaintRequested.load(std::memory_order_acquire); }
    // Toolkit thread: a repaint of the view (the drawn curve changed).
    void refreshView();
    // Toolkit thread. Deferred, a point value stored on the toolkit thread
    // too only flags the repaint, and repaintIfRequested() does it, at the
    // pace its caller sets (the editor process paces the view's frames).
    void setRepaintDeferred(bool deferred) { m_repaintDeferred = deferred; }

    // Toolkit thread. A wave outside 0..9 is ignored.
    void setVisibleWave(int wave);
    // Toolkit thread (the product editor forwards suspend and resume).
    void pluginBypassed(bool bypassed);
    // Toolkit thread, while the editor is built: the wave's display signal and
    // spectrum, kept by address, not copied.
    void setSignal(int wave, float* samples, int count);
    void setSpectrograph(int wave, float* data, int count);
    // Toolkit event thread: the next margin of the zoom cycle.
    void zoomWidth();
    // Toolkit thread: the zoom as its margin, to keep it across a restart of
    // the editor. setZoomMargin takes only a margin of the zoom cycle; false
    // (and no change) for any other.
    int getZoomMargin() const { return m_marginX; }
    bool setZoomMargin(int margin);
    // Any thread: size of the view window, (W, H), or (H, W) when rotated.
    wxSize getRealSize() const;

    // Any thread (arithmetic only): conversions between parameter units, the
    // position grid and view pixels. Float to integer conversions saturate,
    // NaN giving 0.
    static int toIntSaturated(double value);
    int paramTypeToWaveType(float type) const;
    float waveTypeToParamType(int type) const;
    int paramXToWaveX(float x) const;
    float waveXToParamX(int x) const;
    float paramXToGuiX(float x) const;
    float paramYToGuiY(float y) const;
    float guiXToParamX(int x) const;
    float guiYToParamY(int y) const;

    // Toolkit event thread, for the view's pointer handling; the first two
    // only while no point is held.
    int getNearestPoint(int wave, int x, int y);
    void insertWavePoint(int wave, int x, int y, int type);
    int getLeftPointNumber(int wave, int point);
    int getRightPointNumber(int wave, int point);

    // Toolkit event thread: each value is sent as its own edit.
    void updateAudioEditorX(int wave, int point, float value);
    void updateAudioEditorY(int wave, int point, float value);
    void updateAudioEditorType(int wave, int point, float value);
    void setPoint(int wave, int point, float x, float y, float type);
    void setPoint(int wave, int point, float x, float y, int type);

    // Toolkit thread: (re)creates the view.
    void initOpenGLCanvas();
    WaveControlGlCanvas* getGlCanvas() const { return m_glCanvas; }

    // Toolkit event thread: the waveform commands, on the visible wave.
    void waveMirrorXAxis();
    void waveScaleDiv(bool precise);
    void waveScaleMult(bool precise);
    void waveDiv(bool precise);
    void waveDivMove(bool precise);
    void waveMoveLeft(bool precise);
    void waveMoveRight(bool precise);
    void waveFlat();
    void waveSine();
    void waveTriangle();
    void waveRandom();
    void waveCopy();
    void wavePaste();
    void waveMult(bool precise);
    void waveMirrorYAxis();
    void deactivateAllPoints(int wave);
    void waveFlatBottom();
    void waveSaw();
    void waveSquare();
    void wavePulse10();

    int m_visibleWaveNumber;
    int m_width;
    int m_height;
    int m_zoomMarginBase;
    int m_marginX;
    int m_marginY;
    int m_hopDistance;
    int m_replaceOffset;
    WaveControlGlCanvas* m_glCanvas;
    bool m_drawCenterLine;
    float m_maxX;
    float m_valueMin;
    float m_valueMax;
    bool m_showSpectrograph;
    bool m_rotated;
    int m_parameterIdX[WAVE_COUNT][POINT_COUNT];
    int m_parameterIdY[WAVE_COUNT][POINT_COUNT];
    int m_parameterIdType[WAVE_COUNT][POINT_COUNT];
    float m_pointX[WAVE_COUNT][POINT_COUNT];
    float m_pointY[WAVE_COUNT][POINT_COUNT];
    float m_pointType[WAVE_COUNT][POINT_COUNT];
    float m_snapshotX[POINT_COUNT];
    float m_snapshotY[POINT_COUNT];
    float m_snapshotType[POINT_COUNT];
    bool m_snapshotValid;
    bool m_showCrosshairs;
    float m_crosshairX;
    float m_crosshairY;
    float* m_signal[WAVE_COUNT];
    int m_signalSamples[WAVE_COUNT];
    bool m_pluginBypassed;
    bool m_pointIsClicked;
    int m_selectedWaveNumber;
    int m_selectedPointNumber;
    wxPoint m_lastMousePosition;
    float* m_spektrograph[WAVE_COUNT];
    int m_spektrographSamples[WAVE_COUNT];

protected:
    // Toolkit thread: repaints the view (the control while it has none).
    virtual void repaint();

private:
    // Any thread: repaint now on the toolkit thread (unless deferred), else
    // flag it.
    void requestRepaint();
    bool isActive(int wave, int point) const;
    // The active point nearest to `point` on one side, or -1.
    int nearestActivePoint(int wave, int point, bool toTheRight);
    // Sends Type 0 for the 20 slots, then the preset's points.
    struct PresetPoint
    {
        float x;
        float y;
        int type;
    };
    void sendPreset(PresetPoint const* points, int count);

    WaveControlGlCanvasFactory* m_canvasFactory;
    std::atomic<bool> m_repaintRequested;
    bool m_repaintDeferred = false;
};

} // namespace hx
