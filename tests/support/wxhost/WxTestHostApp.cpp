// A test host that runs wxWidgets itself, as a wx-based audio editor does: a
// real application with its own main loop and windows, which loads a plug-in
// module with dlopen (by default RTLD_NOW | RTLD_DEEPBIND), drives it through
// its effect record from timers of its own loop, shows its editor in a
// modal or a modeless dialog, and ends when its last window closes. Every
// check prints one line (CheckLog); the exit status is 0 when all passed.
//
//   swivelo-wx-test-host --module PATH [--load deepbind|normal]
//       [--scenario table|modal|modeless] [--reopen N] [--drag-ms N]
//       [--out DIR] [--cross FILE]
//
// The table scenario runs the host-level table (HostCheck) from the main
// loop; --out and --cross are those of swivelo-host-check, so a test
// compares what it recorded with what a host without a toolkit of its own
// recorded.

#include "support/HostCheck.h"
#include "support/TestHost.h"
#include "support/VstModule.h"
#include "support/wxhost/CheckLog.h"
#include "support/wxhost/EditorDialogScript.h"
#include "support/wxhost/Script.h"
#include "support/wxhost/ToolkitGlobals.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/thread.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using hxtest::CheckLog;
using hxtest::EditorDialogScript;
using hxtest::HostCheck;
using hxtest::Script;
using hxtest::TestHost;
using hxtest::ToolkitGlobals;
using hxtest::VstModule;

struct Options
{
    std::string module;
    bool deepBind = true;
    std::string scenario = "table";
    int reopenings = 3;
    int dragMilliseconds = 0;
    std::string outDir;
    std::string crossFile;
};

int s_hostAsserts = 0;

void hostAssertHandler(wxString const& file, int line, wxString const&, wxString const& condition, wxString const&)
{
    ++s_hostAsserts;
    std::fprintf(stderr, "host assert: %s:%d %s\n", file.utf8_str().data(), line, condition.utf8_str().data());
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
    bool parse();
    bool load();
    void checkToolkitShared(std::string const& when);
    void runTable();

    Options m_options;
    CheckLog m_log;
    std::unique_ptr<VstModule> m_module;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<Script> m_script;
    std::unique_ptr<EditorDialogScript> m_dialog;
    wxFrame* m_frame = nullptr;
    bool m_editorOpen = false;
};

bool WxTestHostApp::parse()
{
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i].ToStdString();
        std::string const value = i + 1 < argc ? argv[i + 1].ToStdString() : std::string();
        if (arg == "--module") {
            m_options.module = value;
        } else if (arg == "--load") {
            m_options.deepBind = value != "normal";
        } else if (arg == "--scenario") {
            m_options.scenario = value;
        } else if (arg == "--reopen") {
            m_options.reopenings = std::max(0, std::atoi(value.c_str()));
        } else if (arg == "--drag-ms") {
            m_options.dragMilliseconds = std::max(0, std::atoi(value.c_str()));
        } else if (arg == "--out") {
            m_options.outDir = value;
        } else if (arg == "--cross") {
            m_options.crossFile = value;
        } else {
            std::fprintf(stderr, "swivelo-wx-test-host: unknown argument %s\n", arg.c_str());
            return false;
        }
        ++i;
    }
    return !m_options.module.empty();
}

bool WxTestHostApp::OnInit()
{
    if (!parse()) {
        std::fprintf(stderr, "usage: swivelo-wx-test-host --module PATH [--load deepbind|normal] [--scenario "
                             "table|modal|modeless] [--reopen N] [--drag-ms N] [--out DIR] [--cross FILE]\n");
        return false;
    }
    wxSetAssertHandler(&hostAssertHandler);
    // Globals of the toolkit used directly, as an editor built on it uses
    // them: the executable then holds its own copies of them.
    wxString const module(m_options.module.c_str(), *wxConvFileName);
    m_frame =
        new wxFrame(nullptr, wxID_ANY, "wx test host: " + module.AfterLast('/'), wxPoint(600, 20), wxSize(300, 200));
    wxPanel* const panel = new wxPanel(m_frame);
    if (!wxThread::IsMain() || wxNullBitmap.IsOk()) {
        panel->SetBackgroundColour(wxNullColour);
    }
    m_frame->Show();
    SetTopWindow(m_frame);

    // The host's own editor idle, from its user-interface timer.
    m_script.reset(new Script([this]() {
        if (m_editorOpen && m_host) {
            m_host->dispatch(hx::effEditIdle);
        }
    }));
    Script& script = *m_script;
    script.wait(100);
    script.then([this]() {
        std::vector<std::string> const copied = ToolkitGlobals::copiedIntoHost();
        bool const both =
            std::find(copied.begin(), copied.end(), "wxConvFileName") != copied.end() &&
            std::find(copied.begin(), copied.end(), "_ZN16wxAppConsoleBase14ms_appInstanceE") != copied.end();
        m_log.check(both, "the host holds its own copies of the toolkit's globals", joined(copied));
        m_log.note("copies: " + joined(copied));
        if (!load()) {
            // Nothing to drive: the host just quits.
            m_script->abort();
            m_frame->Close(true);
            m_frame = nullptr;
        }
    });
    if (m_options.scenario == "table") {
        script.then([this]() { runTable(); });
    } else {
        EditorDialogScript::Kind const kind =
            m_options.scenario == "modal" ? EditorDialogScript::Modal : EditorDialogScript::Modeless;
        m_dialog.reset(new EditorDialogScript(kind, m_frame, m_host, m_log, m_editorOpen));
        m_dialog->addTo(script, m_options.reopenings, m_options.dragMilliseconds);
        m_dialog->addHostDeletesOpenDialog(script);
    }
    script.then([this]() { checkToolkitShared("after the scenario"); });
    script.run(20, [this]() {
        // The effect stays alive, as a host keeps its effects until it quits:
        // nothing of it may keep the main loop running.
        m_log.note("closing its last window");
        if (m_frame != nullptr) {
            m_frame->Close(true);
            m_frame = nullptr;
        }
    });
    return true;
}

bool WxTestHostApp::load()
{
    int const flags = RTLD_NOW | (m_options.deepBind ? RTLD_DEEPBIND : RTLD_LOCAL);
    m_module.reset(new VstModule(m_options.module, flags));
    if (!m_log.check(m_module->isLoaded(), "the module loads", m_module->error())) {
        return false;
    }
    m_host.reset(new TestHost(*m_module));
    if (!m_log.check(m_host->effect() != nullptr, "the entry returns an effect")) {
        return false;
    }
    // An offline editor's block: large.
    m_host->start(44100.0f, 8192);
    checkToolkitShared("after loading");
    return true;
}

void WxTestHostApp::checkToolkitShared(std::string const& when)
{
    m_log.check(ToolkitGlobals::libraryApplication() == nullptr && wxTheApp == this,
                when + ": the module runs in the host's toolkit, no second one",
                "the toolkit library's own application pointer is set");
    wxAssertHandler_t const current = wxSetAssertHandler(&hostAssertHandler);
    m_log.check(current == &hostAssertHandler, when + ": the host's assert handler is kept");
}

// The host-level table from a timer of the main loop, with the host's own
// effect still open, as a host keeps its other effects while it adds one.
// The rows print their own lines; one check sums them up.
void WxTestHostApp::runTable()
{
    HostCheck check(*m_module, true);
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
    m_dialog.reset();
    m_script.reset();
    // A host closes its effects as it quits, after its loop.
    m_host.reset();
    m_log.note("effect closed after the main loop");
    m_module.reset();
    if (s_hostAsserts > 0) {
        m_log.note(std::to_string(s_hostAsserts) + " toolkit assertions");
    }
    return wxApp::OnExit();
}

} // namespace

wxIMPLEMENT_APP(WxTestHostApp);
