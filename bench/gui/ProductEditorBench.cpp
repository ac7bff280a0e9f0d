// Time to build a complete product editor (every control, the waveform editor
// and the about screen, in its hidden frame) on a product graph: the first
// one in the process (which starts the toolkit and decodes the skins), then
// further ones while an editor lives (the toolkit and the bitmap cache are up,
// as when a host adds an instance), and the teardown. Also an open and close
// in a stand-in host window.
//
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/swivelo_product_editor_bench
//
// Goal: the second and later editors of a process build in under 25 ms.

#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/VstPluginGui.h"
#include "shared/Globals.h"

#include <wx/app.h>
#include <wx/log.h>

#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 30;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void pump()
{
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i) {
        gtk_main_iteration_do(FALSE);
    }
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessPendingEvents();
    }
}

// One plug-in instance's graph and editor, wired as the plug-in wires them.
struct Instance
{
    Instance()
        : plugin(&globals)
        , editor(new hx::VstPluginGui(&globals, &plugin))
    {
        plugin.setAudioEditor(editor.get());
        editor->setAudioGraph(&plugin);
    }
    hx::Globals globals;
    hx::Plugin plugin;
    std::unique_ptr<hx::VstPluginGui> editor;
};

void report(char const* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %7.2f ms   min %7.2f ms   max %7.2f ms   (%zu runs)\n", what, times[times.size() / 2],
                times.front(), times.back(), times.size());
}

void logToolkitAssert(wxString const&, int, wxString const&, wxString const&, wxString const&) {}

} // namespace

int main()
{
    wxSetAssertHandler(logToolkitAssert);

    Clock::time_point start = Clock::now();
    auto first = std::make_unique<Instance>();
    double const firstMs = msSince(start);
    if (first->editor->getRootPanel() == nullptr) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    std::printf("%-44s %7.2f ms\n", "first editor in the process (toolkit, skins)", firstMs);

    std::vector<double> builds;
    std::vector<double> teardowns;
    for (int round = 0; round < kRounds; ++round) {
        start = Clock::now();
        auto instance = std::make_unique<Instance>();
        builds.push_back(msSince(start));
        start = Clock::now();
        instance.reset();
        teardowns.push_back(msSince(start));
        pump();
    }
    report("later editor: build", builds);
    report("later editor: destroy", teardowns);

    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr) {
        Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 499, 669, 0, 0, 0);
        XMapWindow(display, host);
        XSync(display, False);
        void* native = reinterpret_cast<void*>(static_cast<std::uintptr_t>(host));
        std::vector<double> opens;
        std::vector<double> closes;
        for (int round = 0; round < kRounds; ++round) {
            start = Clock::now();
            first->editor->open(native);
            opens.push_back(msSince(start));
            pump();
            start = Clock::now();
            first->editor->close();
            closes.push_back(msSince(start));
            pump();
        }
        report("open in a host window (about screen)", opens);
        report("close", closes);
        XDestroyWindow(display, host);
        XCloseDisplay(display);
    }

    start = Clock::now();
    first.reset();
    std::printf("%-44s %7.2f ms\n", "last editor destroyed (toolkit shut down)", msSince(start));
    start = Clock::now();
    first = std::make_unique<Instance>();
    std::printf("%-44s %7.2f ms\n", "editor after a shut-down (toolkit restarts)", msSince(start));
    first.reset();
    return 0;
}
