#include "gui/base/JoinedHostWindow.h"
#include "gui/base/HiddenFrame.h"

#include "support/gui/GuiTestSupport.h"
#include "support/gui/StandInHost.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>

namespace {

using hxtest::asNative;
using hxtest::StandInHost;

// The X window of a toolkit window's client area, made native, as a host
// that runs the toolkit hands it to a plug-in.
Window clientXid(wxWindow* window)
{
    GdkWindow* const gdkWindow = gtk_widget_get_window(window->m_wxwindow);
    if (gdkWindow == nullptr || !gdk_window_ensure_native(gdkWindow)) {
        return None;
    }
    return GDK_WINDOW_XID(gdkWindow);
}

// A host's dialog with an area for the editor, shown.
struct HostDialog
{
    HostDialog()
        : dialog(new wxDialog(nullptr, wxID_ANY, "host dialog", wxPoint(10, 10), wxSize(520, 700)))
        , area(new wxPanel(dialog, wxID_ANY, wxPoint(0, 0), wxSize(499, 669)))
    {
        dialog->Show();
        hxtest::pump();
    }
    wxDialog* dialog;
    wxPanel* area;
};

TEST(JoinedHostWindow, FindsTheToolkitWindowThatOwnsAnXWindow)
{
    HostDialog host;
    wxPanel* const inner = new wxPanel(host.area, wxID_ANY, wxPoint(5, 5), wxSize(40, 40));
    hxtest::pump();
    EXPECT_EQ(hx::JoinedHostWindow::findHostWindow(asNative(clientXid(host.area))), host.area);
    EXPECT_EQ(hx::JoinedHostWindow::findHostWindow(asNative(clientXid(inner))), inner);
    Window const outer = hxtest::xidOf(host.dialog);
    EXPECT_EQ(hx::JoinedHostWindow::findHostWindow(asNative(outer)), host.dialog)
        << "the dialog's own top-level window is the dialog";

    StandInHost other;
    ASSERT_NE(other.display, nullptr);
    Window const foreign = other.makeTopLevel(100, 100);
    EXPECT_EQ(hx::JoinedHostWindow::findHostWindow(asNative(foreign)), nullptr) << "another client's window";
    EXPECT_EQ(hx::JoinedHostWindow::findHostWindow(nullptr), nullptr);
    EXPECT_EQ(hx::JoinedHostWindow::findHostWindow(asNative(0x7fffffff)), nullptr) << "no window at all";
    host.dialog->Destroy();
    hxtest::pump();
}

// Joining moves the editor's panel into the host's window; leaving takes it
// back. A host that deletes its window with the editor still inside gets the
// panel taken back first, so the toolkit does not destroy it with the
// host's children.
TEST(JoinedHostWindow, JoinsLeavesAndSurvivesTheHostDeletingItsWindow)
{
    hx::HiddenFrame holder;
    wxPanel* const panel = new wxPanel(&holder, wxID_ANY, wxPoint(0, 0), wxSize(499, 669));
    int takenBack = 0;
    auto takeBack = [&]() {
        ++takenBack;
        panel->Reparent(&holder);
    };

    HostDialog first;
    {
        hx::JoinedHostWindow joined(first.area, panel, takeBack);
        EXPECT_EQ(panel->GetParent(), first.area);
        EXPECT_EQ(joined.getHostWindow(), first.area);
        EXPECT_FALSE(joined.isFloating());
    }
    EXPECT_EQ(takenBack, 1);
    EXPECT_EQ(panel->GetParent(), &holder);

    hx::JoinedHostWindow joined(first.area, panel, takeBack);
    wxPanel* const hostsOwn = new wxPanel(first.area, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
    delete hostsOwn;
    EXPECT_EQ(takenBack, 1) << "a child of the host's window going is not the host's window going";
    delete first.dialog;
    EXPECT_EQ(takenBack, 2);
    EXPECT_EQ(panel->GetParent(), &holder) << "the panel outlived the host's dialog";
    EXPECT_EQ(joined.getHostWindow(), nullptr);
    hxtest::pump();
}

// The editor's holder is never among the application's windows: it neither
// keeps a host's main loop running nor gets closed or deleted by the host's
// shutdown.
TEST(HiddenFrame, IsNoneOfTheApplicationsWindows)
{
    hx::HiddenFrame frame;
    EXPECT_EQ(std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), &frame), wxTopLevelWindows.end());
    EXPECT_FALSE(frame.ShouldPreventAppExit());
    EXPECT_FALSE(frame.IsShown());
    EXPECT_EQ(frame.GetTitle(), "Norvantis");
}

} // namespace
