// The waveform view under real OpenGL, and what a point drag costs the audio
// thread.
//
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/swivelo_waveeditor_bench
//
// 1. Full repaint of the product's rotated view (grid, 8192-sample trace,
//    twenty points), for the renderer's own vendor branch (square markers,
//    sample points only) and for the smoothed-line branch.
// 2. A drag of 100 motion steps through the real graph, each step moving the
//    point on both axes, with two 64-frame host blocks after each step (the
//    recomputation of the wave spans two blocks, so every block carries part
//    of it): every block's processing against its budget of 64 / 44100 s.

#include "gui/AudioEditor.h"
#include "gui/control/WaveControl.h"
#include "gui/control/WaveControlGlCanvasFactory.h"
#include "gui/control/WaveControlGlCanvasRotated.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFirstPointId = hx::Plugin::FIRST_POINT_PARAMETER;
constexpr double kRate = 44100.0;
constexpr int kBlockFrames = 64;
constexpr int kPaints = 300;
constexpr int kDragSteps = 100;
constexpr int kDragRounds = 5;

void pump()
{
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i) {
        gtk_main_iteration_do(FALSE);
    }
    wxTheApp->ProcessPendingEvents();
}

// The rotated view with a scripted pointer (model coordinates) and, when
// asked, the vendor string of a renderer that smooths lines.
class BenchCanvas : public hx::WaveControlGlCanvasRotated
{
public:
    BenchCanvas(hx::WaveControl* model, int const* attribs, wxSize size)
        : hx::WaveControlGlCanvasRotated(model, model, -1, attribs, wxDefaultPosition, size, 0, "GLCanvas",
                                         wxNullPalette)
    {
    }
    wxPoint getMousePosition() override { return position; }
    void warpPointer(int x, int y) override { position = wxPoint(x, y); }
    wxPoint position{0, 0};
    bool smoothVendor = false;

protected:
    char const* getGlVendor() override
    {
        return smoothVendor ? "NVIDIA Corporation" : hx::WaveControlGlCanvasRotated::getGlVendor();
    }
};

class BenchFactory : public hx::WaveControlGlCanvasFactory
{
public:
    hx::WaveControlGlCanvas* createCanvas(hx::WaveControl* model, bool, int const* attribs, wxSize size) override
    {
        return new BenchCanvas(model, attribs, size);
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Rig
{
    hx::Globals globals;
    hxtest::RecordingInfoLabel info;
    hx::Plugin graph{&globals};
    hx::AudioEditor* editor = new hx::AudioEditor(&globals);
    BenchFactory factory;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(400, 700));
    hx::WaveControl* control = nullptr;
    std::vector<float> in = std::vector<float>(kBlockFrames, 0.25f);
    std::vector<float> outLeft = std::vector<float>(kBlockFrames);
    std::vector<float> outRight = std::vector<float>(kBlockFrames);

    Rig()
    {
        globals.setInfoLabelListener(&info);
        graph.setAudioEditor(editor);
        editor->setAudioGraph(&graph);
        control = new hx::WaveControl(&globals, editor, frame, kFirstPointId, 20, 24, 610, 272, false, 0.0f, 1.0f, true,
                                      false, &factory);
        for (int i = 0; i < hx::Plugin::WAVE_COUNT * hx::Plugin::PARAMETERS_PER_WAVE; ++i) {
            editor->registerAudioControl(kFirstPointId + i, control);
        }
        for (int w = 0; w < hx::Plugin::WAVE_COUNT; ++w) {
            control->setSignal(w, graph.getWaveSignalForGui(w), graph.getWaveSignalForGuiSamples(w));
        }
        // Twenty points of all three kinds.
        for (int p = 0; p < 20; ++p) {
            int const id = kFirstPointId + 3 * p;
            float const x = static_cast<float>(p) / 20.0f;
            graph.setParameter(id, x);
            graph.setParameter(id + 1, 0.5f + 0.45f * static_cast<float>(std::sin(6.283185307 * 3.0 * x)));
            graph.setParameter(id + 2, 0.25f * static_cast<float>(1 + p % 3));
        }
        graph.setParameter(3, 2.0f); // cubic
        graph.setParameter(4, 1.0f); // "Fixed"
        graph.setParameter(5, 0.3f);
        block();
        block();
        frame->Show();
        auto const deadline = Clock::now() + std::chrono::seconds(5);
        while (!view()->IsShownOnScreen() && Clock::now() < deadline) {
            pump();
        }
        pump();
    }
    ~Rig()
    {
        delete editor; // deletes the control, which deletes its view
        frame->Destroy();
        pump();
    }
    BenchCanvas* view() { return static_cast<BenchCanvas*>(control->getGlCanvas()); }

    // One host block as the wrapper runs it.
    void block()
    {
        graph.setTempoInBpm(120.0f);
        graph.setPpqPos(0.0f);
        graph.setAllowSync(true);
        graph.preProcess();
        graph.processInnerLoop(in.data(), in.data(), outLeft.data(), outRight.data(), kBlockFrames);
    }

    void send(wxEventType type, wxPoint position, bool leftDown)
    {
        view()->position = position;
        wxMouseEvent event(type);
        event.SetEventObject(view());
        event.SetLeftDown(leftDown);
        view()->ProcessWindowEvent(event);
    }
};

void benchRepaint(Rig& rig, bool smooth)
{
    rig.view()->smoothVendor = smooth;
    std::vector<double> times;
    int skipped = 0;
    for (int i = 0; i < kPaints; ++i) {
        int const before = rig.view()->getPaintCount();
        auto const start = Clock::now();
        rig.view()->Refresh();
        rig.view()->Update();
        while (rig.view()->getPaintCount() == before) {
            pump();
            if (std::chrono::duration<double>(Clock::now() - start).count() > 2.0) {
                ++skipped;
                break;
            }
        }
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::printf("repaint, %-28s median %7.3f ms, worst %7.3f ms (%d paints%s)\n",
                smooth ? "smoothed-line branch:" : "renderer's own branch:", median(times) * 1e3,
                *std::max_element(times.begin(), times.end()) * 1e3, kPaints, skipped ? ", some never painted" : "");
}

void benchDrag(Rig& rig)
{
    double const budget = kBlockFrames / kRate;
    std::vector<double> blocks;
    for (int round = 0; round < kDragRounds; ++round) {
        // Grab point 10 (X 0.5) and drag it diagonally between its neighbours.
        wxPoint const start(static_cast<int>(rig.control->paramXToGuiX(rig.control->m_pointX[0][10])),
                            static_cast<int>(rig.control->paramYToGuiY(rig.control->m_pointY[0][10])));
        rig.send(wxEVT_LEFT_DOWN, start, true);
        for (int step = 0; step < kDragSteps; ++step) {
            int const dx = (step % 20 < 10 ? 1 : -1);
            int const dy = (step % 40 < 20 ? 2 : -2);
            rig.send(wxEVT_MOTION, rig.view()->position + wxPoint(dx, dy), true);
            for (int b = 0; b < 2; ++b) {
                auto const t0 = Clock::now();
                rig.block();
                blocks.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            }
        }
        rig.send(wxEVT_LEFT_UP, rig.view()->position, false);
        pump();
    }
    // The same blocks without edits, for comparison.
    std::vector<double> idle;
    for (int b = 0; b < 2 * kDragSteps; ++b) {
        auto const t0 = Clock::now();
        rig.block();
        idle.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::printf("idle 64-frame blocks: median %.1f us, worst %.1f us; the dragged point ended at X %.5f, Y %.5f\n",
                median(idle) * 1e6, *std::max_element(idle.begin(), idle.end()) * 1e6,
                static_cast<double>(rig.graph.getParameter(kFirstPointId + 30)->getPort()->getValue()),
                static_cast<double>(rig.graph.getParameter(kFirstPointId + 31)->getPort()->getValue()));
    int const over =
        static_cast<int>(std::count_if(blocks.begin(), blocks.end(), [&](double t) { return t > budget; }));
    std::printf("drag of %d steps x %d rounds, 64-frame blocks: median %.1f us, worst %.1f us, budget %.1f us, "
                "%d of %zu blocks over budget\n",
                kDragSteps, kDragRounds, median(blocks) * 1e6, *std::max_element(blocks.begin(), blocks.end()) * 1e6,
                budget * 1e6, over, blocks.size());
}

wxAppConsole* createApp()
{
    return new wxApp;
}

} // namespace

int main()
{
    wxApp::SetInitializerFunction(createApp);
    if (!wxInitialize()) {
        std::fprintf(stderr, "the toolkit did not start (is DISPLAY set?)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    {
        Rig rig;
        benchRepaint(rig, false);
        benchRepaint(rig, true);
        benchDrag(rig);
    }
    wxUninitialize();
    return 0;
}
