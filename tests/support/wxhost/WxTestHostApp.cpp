// A test host that runs wxWidgets itself, as a wx-based audio editor does: a
// real application with its own main loop and windows, built so that its
// executable holds copies of the toolkit's globals (copy relocations), which
// loads the plug-in module with dlopen (by default RTLD_NOW | RTLD_DEEPBIND),
// drives it from timers of its own loop and ends when its last window
// closes. Every check prints one line (CheckLog); the exit status is 0 when
// all passed.
//
//   swivelo-wx-test-host --module PATH [--module2 PATH] [--scenario NAME]
//       [--load deepbind|normal] [--dialog modal|modeless] [--drag-ms N]
//       [--out DIR] [--cross FILE]
//
// Scenarios: those of EditorScenario, the editor's windows in a modal effect
// dialog or in modeless ones; and table, the host-level table (HostCheck)
// from the main loop, whose --out and --cross are those of
// swivelo-host-check, so a test compares what it recorded with what a host
// without a toolkit of its own recorded.

#include "support/HostCheck.h"
#include "support/VstModule.h"
#include "support/hosts/CheckLog.h"
#include "support/hosts/EditorScenario.h"
#include "support/hosts/HostOptions.h"
#include "support/hosts/HostedEffect.h"
#include "support/wxhost/ToolkitGlobals.h"
#include "support/wxhost/WxHostLoop.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using hxtest::CheckLog;
using hxtest::EditorScenario;
using hxtest::HostCheck;
using hxtest::HostedEffect;
using hxtest::HostOptions;
using hxtest::ToolkitGlobals;
using hxtest::VstModule;
using hxtest::WxHostLoop;

int s_hostAsserts = 0;

void hostAssertHandler(wxString const& file, int line, wxString const&, wxString const& condition, wxString const&)
{
    ++s_hostAsserts;
    std::fprintf(stderr, "host assert: %s:%d %s\n", file.utf8_str().data(), line, condition.utf8_str().data());
}

// The environment as the host's own code reads it, directly, as hosts that
// start programs of their own do: the executable then holds its own copy of
// `environ` (a copy relocation), which the C library keeps up to date, while
// the library's original stays null. A deep-bound module that read the
// original would start its editor process with no environment at all.
bool environmentCopiedIntoHost()
{
    void* const library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return false;
    }
    void* const original = dlsym(library, "environ");
    dlclose(library);
    return original != nullptr && original != static_cast<void*>(&environ) && environ != nullptr;
}

std::string joined(std::vector<std::string> const& names)
{
    std::string text;
    for (std::string const& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "none" : text;
}

class WxTestHostApp : public wxApp
{
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    void start(wxTimerEvent& event);
    void runTable();
    void checkToolkitKept(std::string const& when);

    HostOptions m_options;
    CheckLog m_log;
    wxFrame* m_frame = nullptr;
    wxTimer m_start;
};

bool WxTestHostApp::OnInit()
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(argv[i].ToStdString());
    }
    std::vector<char const*> pointers;
    for (std::string const& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    std::string error;
    if (!m_options.parse(static_cast<int>(pointers.size()), pointers.data(), error) ||
        !(m_options.scenario == "table" || EditorScenario::knows(m_options.scenario))) {
        std::fprintf(stderr, "swivelo-wx-test-host: %s\nusage: swivelo-wx-test-host %s\n", error.c_str(),
                     HostOptions::usage());
        return false;
    }
    wxSetAssertHandler(&hostAssertHandler);
    // Globals of the toolkit used directly, as an editor built on it uses
    // them: the executable then holds its own copies of them.
    wxString const module(m_options.module.c_str(), *wxConvFileName);
    // Small, in the bottom right corner, away from the effect windows.
    m_frame =
        new wxFrame(nullptr, wxID_ANY, "wx test host: " + module.AfterLast('/'), wxPoint(1000, 800), wxSize(250, 150));
    wxPanel* const panel = new wxPanel(m_frame);
    if (!wxThread::IsMain() || wxNullBitmap.IsOk()) {
        panel->SetBackgroundColour(wxNullColour);
    }
    m_frame->Show();
    SetTopWindow(m_frame);

    m_start.SetOwner(this);
    Bind(wxEVT_TIMER, &WxTestHostApp::start, this);
    m_start.StartOnce(100);
    return true;
}

// From a timer of the main loop, as a host's user interface works.
void WxTestHostApp::start(wxTimerEvent&)
{
    std::vector<std::string> const copied = ToolkitGlobals::copiedIntoHost();
    bool const both = std::find(copied.begin(), copied.end(), "wxConvFileName") != copied.end() &&
                      std::find(copied.begin(), copied.end(), "_ZN16wxAppConsoleBase14ms_appInstanceE") != copied.end();
    m_log.check(both, "the host holds its own copies of the toolkit's globals", joined(copied));
    m_log.check(environmentCopiedIntoHost(), "the host holds its own copy of the C library's environ");

    if (m_options.scenario == "table") {
        runTable();
    } else {
        WxHostLoop loop(m_frame, m_options.modal, m_options.deepBind);
        m_log.note(std::string("editor windows in ") + (m_options.modal ? "a modal dialog" : "modeless dialogs") +
                   ", module loaded " + (m_options.deepBind ? "with RTLD_DEEPBIND" : "normally"));
        loop.runInDialog([this, &loop]() {
            EditorScenario scenario(loop, m_options, m_log);
            scenario.run();
        });
    }
    checkToolkitKept("after the scenario");
    // The host's last window: nothing of the module may keep the main loop
    // running after it.
    m_log.note("closing its last window");
    m_frame->Close(true);
    m_frame = nullptr;
}

// A module that started a toolkit of its own in the host (an application
// object on the library's own globals, which a deep-bound module binds to) or
// replaced the host's assert handler would show here.
void WxTestHostApp::checkToolkitKept(std::string const& when)
{
    m_log.check(ToolkitGlobals::libraryApplication() == nullptr && wxTheApp == this,
                when + ": the module starts no wx application of its own",
                "the toolkit library's own application pointer is set");
    wxAssertHandler_t const current = wxSetAssertHandler(&hostAssertHandler);
    m_log.check(current == &hostAssertHandler, when + ": the host's assert handler is kept");
}

// The host-level table, with an effect of the host's own open meanwhile, as
// a host keeps its other effects while it adds one. The rows print their
// own lines; one check sums them up.
void WxTestHostApp::runTable()
{
    VstModule module(m_options.module, RTLD_NOW | (m_options.deepBind ? RTLD_DEEPBIND : RTLD_LOCAL));
    if (!m_log.check(module.isLoaded(), "the module loads", module.error())) {
        return;
    }
    HostedEffect own(module);
    own.start();
    HostCheck check(module);
    bool const passed = check.runAndExchange(m_options.crossFile, m_options.outDir, std::cout);
    m_log.check(passed, "the host-level table passes", joined(check.getFailures()));
}

int WxTestHostApp::OnRun()
{
    int const status = wxApp::OnRun();
    m_log.note("main loop ended");
    return status != 0 ? status : (m_log.failures() > 0 ? 1 : 0);
}

int WxTestHostApp::OnExit()
{
    if (s_hostAsserts > 0) {
        m_log.note(std::to_string(s_hostAsserts) + " toolkit assertions");
    }
    return wxApp::OnExit();
}

} // namespace

wxIMPLEMENT_APP(WxTestHostApp);
