// Takes a picture of the product editor as a host shows it: builds the
// product graph and its editor, loads a factory program from the bundle's
// bank, lets the waveforms recompute, embeds the editor in a stand-in host
// window, closes the about screen and writes the whole editor as a PNG.
//
// Usage: swivelo-screenshot OUTPUT.png [--bundle DIR] [--program N (0..15)]
//
// Needs a display (run it under xvfb-run in CI). Exits non-zero when the
// picture could not be taken, or when the PNG read back is not the editor's
// size.

#include "audio/base/VstDocument.h"
#include "gui/base/Bitmaps.h"
#include "gui/base/SkinImages.h"
#include "gui/control/Splash.h"
#include "gui/control/WaveControl.h"
#include "gui/control/WaveControlGlCanvas.h"
#include "product/swivelo/product/GlobalConstants.h"
#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/VstPluginGui.h"
#include "shared/Globals.h"
#include "utility/BundleLookup.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#ifndef SWIVELO_DEFAULT_BUNDLE_DIR
#define SWIVELO_DEFAULT_BUNDLE_DIR "Swivelo.vst"
#endif

namespace {

struct Options
{
    std::string output;
    std::string bundle = SWIVELO_DEFAULT_BUNDLE_DIR;
    int program = 0;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg == "--bundle" && i + 1 < argc) {
            options.bundle = argv[++i];
        } else if (arg == "--program" && i + 1 < argc) {
            char* end = nullptr;
            long const program = std::strtol(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0' || program < 0 || program > 15) {
                return false;
            }
            options.program = static_cast<int>(program);
        } else if (options.output.empty() && arg.rfind("--", 0) != 0) {
            options.output = arg;
        } else {
            return false;
        }
    }
    return !options.output.empty();
}

void logToolkitAssert(wxString const& file, int line, wxString const&, wxString const& cond, wxString const& msg)
{
    std::fprintf(stderr, "toolkit assertion: %s:%d %s %s\n", static_cast<char const*>(file.utf8_str()), line,
                 static_cast<char const*>(cond.utf8_str()), static_cast<char const*>(msg.utf8_str()));
}

wxAppConsole* createApp()
{
    return new wxApp;
}

// Runs the toolkit's pending events.
void pump()
{
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i) {
        gtk_main_iteration_do(FALSE);
    }
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessPendingEvents();
    }
}

void settle(int milliseconds)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The editor's picture as the X server shows it inside the host's window.
bool grab(Display* display, Window window, int width, int height, wxImage& picture)
{
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    picture.Create(width, height, false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long const pixel = XGetPixel(image, x, y);
            picture.SetRGB(x, y, static_cast<unsigned char>((pixel >> 16) & 0xFF),
                           static_cast<unsigned char>((pixel >> 8) & 0xFF), static_cast<unsigned char>(pixel & 0xFF));
        }
    }
    XDestroyImage(image);
    return true;
}

// Pixels of the rectangle in which two pictures differ.
int differingPixels(wxImage const& a, wxImage const& b, wxRect const& rect)
{
    int count = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y) {
        for (int x = rect.x; x < rect.GetRight(); ++x) {
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y)) {
                ++count;
            }
        }
    }
    return count;
}

int run(Options const& options)
{
    std::string const image = options.bundle + "/Contents/x86_64-linux/Swivelo.so";
    SetOwnImagePathForTesting(image.c_str());
    InitMachOLibrary();

    hx::Globals globals;
    hx::Plugin plugin(&globals);
    std::unique_ptr<hx::VstPluginGui> editor(new hx::VstPluginGui(&globals, &plugin));
    if (editor->getRootPanel() == nullptr) {
        std::fprintf(stderr, "the toolkit did not start (is DISPLAY set?)\n");
        return 1;
    }
    // Log messages go to stderr, never to a dialog.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    plugin.setAudioEditor(editor.get());
    editor->setAudioGraph(&plugin);
    plugin.setWaveControlListener(editor.get());

    hx::VstDocument document(&globals, &plugin);
    char name[32] = {};
    document.getProgramName(options.program, name);
    if (name[0] == '\0') {
        std::fprintf(stderr, "no factory bank found under %s/Contents/Resources\n", options.bundle.c_str());
        return 1;
    }
    for (int id = 0; id < document.getParameterCount(); ++id) {
        plugin.setParameter(id, document.getParameter(options.program, id));
    }
    // Two blocks: the waveforms render their points, then their tables and
    // display signals.
    float left[64] = {};
    float right[64] = {};
    for (int block = 0; block < 2; ++block) {
        plugin.preProcess();
        plugin.processInnerLoop(left, right, left, right, 64);
    }
    plugin.resume();
    editor->infoLabelChanged(hx::GlobalConstants::WELCOME_TEXT);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display for the stand-in host\n");
        return 1;
    }
    int const width = editor->getWidth();
    int const height = editor->getHeight();
    Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(display, host, "Swivelo");
    XMapWindow(display, host);
    XSync(display, False);
    settle(100);

    int status = 1;
    if (!editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)))) {
        std::fprintf(stderr, "the stand-in host window was not adopted\n");
    } else {
        // A click on the about screen, away from its link, reveals the editor.
        wxMouseEvent release(wxEVT_LEFT_UP);
        release.SetPosition(wxPoint(width / 2, height / 4));
        editor->getSplash()->GetEventHandler()->ProcessEvent(release);
        settle(300);
        editor->applyPendingValues();
        editor->applyPendingUpdates();
        editor->getRootPanel()->Refresh(true, nullptr);
        editor->getRootPanel()->Update();
        settle(300);
        wxImage picture;
        wxImage const background = hx::Bitmaps::getInstance()->getBitmap(hx::bmp_background_xpm)->ConvertToImage();
        // The waveform view's field: drawn by the view, not the background.
        wxRect const waveField(20, 24, 272, 610);
        if (!grab(display, host, width, height, picture)) {
            std::fprintf(stderr, "could not read the host window\n");
        } else if (differingPixels(picture, background, waveField) < waveField.width * waveField.height / 4) {
            std::fprintf(stderr, "the waveform view was not drawn\n");
        } else if (!picture.SaveFile(options.output, wxBITMAP_TYPE_PNG)) {
            std::fprintf(stderr, "could not write %s\n", options.output.c_str());
        } else {
            wxImage written;
            if (written.LoadFile(options.output, wxBITMAP_TYPE_PNG) && written.GetWidth() == width &&
                written.GetHeight() == height) {
                std::printf("%s: %d x %d, program %d \"%s\"\n", options.output.c_str(), width, height, options.program,
                            name);
                status = 0;
            } else {
                std::fprintf(stderr, "%s does not hold a %d x %d picture\n", options.output.c_str(), width, height);
            }
        }
        editor->close();
    }
    editor.reset();
    XDestroyWindow(display, host);
    XCloseDisplay(display);
    ExitMachOLibrary();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [--bundle DIR] [--program N (0..15)]\n", argv[0]);
        return 2;
    }
    // A modal assertion dialog would hang a headless run.
    wxSetAssertHandler(logToolkitAssert);
    // The editor is built on a running toolkit, as in the editor process.
    wxApp::SetInitializerFunction(createApp);
    if (!wxInitialize()) {
        std::fprintf(stderr, "the toolkit did not start (is DISPLAY set?)\n");
        return 1;
    }
    int const status = run(options);
    wxUninitialize();
    return status;
}
