// Skin costs: decoding the seven compiled-in images (what the bitmap cache
// pays once per process) and building and painting the background panel
// (what every editor pays). Needs a display: run under xvfb-run.

#include "gui/base/Bitmaps.h"
#include "gui/base/ImagePanel.h"
#include "gui/base/SkinImages.h"
#include "shared/Globals.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <cstdio>

namespace {

// The order here must match kSkinNames, since BM_DecodeOneSkinImage indexes both with the same
// argument, and DenseRange(0, 6) covers exactly these seven entries.
char const* const* const kAllSkins[] = {hx::bmp_background_xpm,      hx::bmp_splash_xpm,       hx::bmp_knob_on_xpm,
                                        hx::bmp_logo_mouse_over_xpm, hx::bmp_wave_buttons_xpm, hx::bmp_menu_xpm,
                                        hx::bmp_menu_quality_xpm};

void BM_DecodeAllSkinImages(benchmark::State& state)
{
    for (auto _ : state) {
        for (char const* const* xpm : kAllSkins) {
            // Each pass builds a fresh bitmap from the image data, so this times the decoding
            // itself and not a lookup in the bitmap cache.
            wxBitmap bitmap(xpm);
            benchmark::DoNotOptimize(bitmap.IsOk());
        }
    }
}
BENCHMARK(BM_DecodeAllSkinImages)->Unit(benchmark::kMillisecond);

char const* const kSkinNames[] = {"background", "about screen", "knob",        "logo hover",
                                  "buttons",    "menu",         "menu quality"};

void BM_DecodeOneSkinImage(benchmark::State& state)
{
    // The benchmark argument picks one image, from 0 to 6.
    char const* const* xpm = kAllSkins[state.range(0)];
    for (auto _ : state) {
        wxBitmap bitmap(xpm);
        benchmark::DoNotOptimize(bitmap.IsOk());
    }
    state.SetLabel(kSkinNames[state.range(0)]);
}
BENCHMARK(BM_DecodeOneSkinImage)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_BuildBackgroundPanel(benchmark::State& state)
{
    hx::Globals globals;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(520, 700));
    wxPanel* root = new wxPanel(frame);
    // The background is fetched once, before the timed loop, so the loop times only the panel's
    // construction and destruction.
    wxBitmap* background = hx::Bitmaps::getInstance()->getBitmap(hx::bmp_background_xpm);
    for (auto _ : state) {
        hx::ImagePanel* panel = new hx::ImagePanel(&globals, root, background);
        benchmark::DoNotOptimize(panel);
        panel->Destroy();
    }
    // Destroying the frame also takes its child root panel with it.
    frame->Destroy();
}
BENCHMARK(BM_BuildBackgroundPanel)->Unit(benchmark::kMicrosecond);

// The panel's paint: the whole background drawn into a buffer.
void BM_PaintBackground(benchmark::State& state)
{
    wxBitmap* background = hx::Bitmaps::getInstance()->getBitmap(hx::bmp_background_xpm);
    // The buffer has the background's size and a depth of 24 bits, so each draw covers the whole
    // image.
    wxBitmap buffer(background->GetWidth(), background->GetHeight(), 24);
    wxMemoryDC dc(buffer);
    for (auto _ : state)
        dc.DrawBitmap(*background, 0, 0, false);
}
BENCHMARK(BM_PaintBackground)->Unit(benchmark::kMicrosecond);

void logToolkitAssert(wxString const& file, int line, wxString const&, wxString const& condition, wxString const&)
{
    std::fprintf(stderr, "toolkit assertion %s:%d %s\n", static_cast<char const*>(file.utf8_str()), line,
                 static_cast<char const*>(condition.utf8_str()));
}

} // namespace

int main(int argc, char** argv)
{
    // The handler is set before the toolkit starts, so assertions raised during startup are
    // already printed to stderr.
    wxSetAssertHandler(logToolkitAssert);
    // An application object must exist before wxEntryStart.
    wxApp::SetInstance(new wxApp());
    // wxEntryStart can fail, for example when no display is reachable, and then nothing is
    // benchmarked.
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start (no display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    // The toolkit has already had argc and argv, so the benchmark library parses its own flags
    // from what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Teardown runs in the reverse order of startup: the application's exit hook first, then the
    // toolkit's cleanup.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
