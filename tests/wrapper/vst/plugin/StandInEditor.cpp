#include "StandInEditor.h"

#include "gui/base/ToolkitThread.h"
#include "gui/base/WxApplication.h"
#include "gui/control/AudioControl.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/nativewin.h>
#include <wx/panel.h>
#include <wx/thread.h>

#include <gtk/gtk.h>

namespace hxtest {

namespace {

// Shows nothing: the values live in the graph; conversions are the identity.
class IdentityControl : public hx::AudioControl
{
public:
    using hx::AudioControl::AudioControl;
    using hx::AudioControl::getValue;
    using hx::AudioControl::setValue;
    float getValue(int) override { return 0.0f; }
    void setValue(int, float) override {}
};

} // namespace

std::atomic<int> StandInEditor::s_totalPaints(0);

StandInEditor::StandInEditor(hx::Globals* globals, hx::Plugin*)
    : hx::AudioEditor(globals)
    , m_toolkitEntered(hx::WxApplication::enter())
    , m_frame(nullptr)
    , m_panel(nullptr)
    , m_container(nullptr)
    , m_paints(0)
{
    m_width = WIDTH;
    m_height = HEIGHT;
    getGlobals()->setInfoLabelListener(this);
    if (!m_toolkitEntered) {
        return;
    }
    m_frame = new wxFrame(nullptr, wxID_ANY, "Norvantis");
    m_panel = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(WIDTH, HEIGHT));
    m_panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_panel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(m_panel);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
        ++m_paints;
        ++s_totalPaints;
    });
    hx::AudioControl* const control = new IdentityControl(globals, this, m_panel, 0, wxPoint(0, 0));
    for (int id = 0; id < hx::Plugin::PARAMETER_COUNT; ++id) {
        bool const reserved = id >= hx::Plugin::FIRST_POINT_PARAMETER - hx::Plugin::RESERVED_PARAMETER_COUNT &&
                              id < hx::Plugin::FIRST_POINT_PARAMETER;
        if (!reserved) {
            registerAudioControl(id, control);
        }
    }
}

StandInEditor::~StandInEditor()
{
    close();
    // The controls are children of the frame: delete them before it.
    m_audioControls.clear();
    for (hx::AudioControl*& control : m_ownedControls) {
        delete control;
        control = nullptr;
    }
    m_ownedControls.clear();
    delete m_container;
    m_container = nullptr;
    delete m_frame;
    m_frame = nullptr;
    if (m_toolkitEntered) {
        hx::WxApplication::leave();
    }
}

bool StandInEditor::open(void* nativeWindow)
{
    if (m_panel == nullptr || nativeWindow == nullptr) {
        return false;
    }
    close();
    delete m_container;
    m_container = new wxNativeContainerWindow();
    if (!m_container->Create(static_cast<wxNativeContainerWindowId>(reinterpret_cast<uintptr_t>(nativeWindow)))) {
        delete m_container;
        m_container = nullptr;
        return false;
    }
    m_container->SetSize(WIDTH, HEIGHT);
    m_panel->Reparent(m_container);
    m_panel->Move(0, 0);
    m_panel->Show();
    m_panel->Refresh();
    m_open = true;
    return true;
}

void StandInEditor::close()
{
    // Off the toolkit's thread the effect's teardown closes again there.
    if (!hx::ToolkitThread::isCurrent() || m_container == nullptr || !m_open) {
        return;
    }
    m_open = false;
    m_panel->Reparent(m_frame);
    // The host destroys its window after close: the wrapper leaves it for the
    // root window now and is deleted later, when that can no longer touch
    // the host's window.
    m_container->Hide();
    GdkWindow* const gdkWindow = gtk_widget_get_window(m_container->GetHandle());
    if (gdkWindow != nullptr) {
        gdk_window_reparent(gdkWindow, gdk_get_default_root_window(), 0, 0);
        // Done at the server before close returns: the host destroys its
        // window next, on its own connection, with every child still in it.
        gdk_display_sync(gdk_window_get_display(gdkWindow));
    }
}

void StandInEditor::infoLabelChanged(wxString text)
{
    infoTexts.push_back(text.ToStdString());
}

void StandInEditor::waveDisplayChanged()
{
    ++waveDisplayNotices;
    if (!wxThread::IsMain()) {
        ++waveNoticesOffToolkitThread;
    }
    if (m_panel != nullptr && m_open) {
        m_panel->Refresh();
    }
}

void StandInEditor::pluginBypassed(bool bypassed)
{
    bypassNotices.push_back(bypassed);
}

} // namespace hxtest
