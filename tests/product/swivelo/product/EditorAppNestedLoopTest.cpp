// The editor process keeps an ended session until no loop of a window's own
// runs: a source dispatched from a pop-up menu's loop or a modal dialog's
// loop, each entered from a handler the main loop dispatched, is inside a
// nested loop; one dispatched by the main loop itself is not.

#include "product/swivelo/product/EditorApp.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <glib.h>
#include <gtk/gtk.h>

#include <functional>

namespace {

// What a source saw when it was dispatched.
struct Probe
{
    bool ran = false;
    bool nested = false;
};

// Runs the step from a source of a main loop of its own, as the editor's
// main loop dispatches its sources and the toolkit's events, and returns
// once it has run.
void runFromTheMainLoop(std::function<void()> const& step)
{
    struct Call
    {
        std::function<void()> const& step;
        GMainLoop* loop;
    } call{step, g_main_loop_new(nullptr, FALSE)};
    g_idle_add(
        [](gpointer data) -> gboolean {
            Call* const call = static_cast<Call*>(data);
            call->step();
            g_main_loop_quit(call->loop);
            return G_SOURCE_REMOVE;
        },
        &call);
    g_main_loop_run(call.loop);
    g_main_loop_unref(call.loop);
}

// A timeout that notes what it saw, then runs `then` (which ends the loop
// it ran in).
struct NestedProbe
{
    Probe probe;
    std::function<void()> then;

    void start()
    {
        g_timeout_add(
            50,
            [](gpointer data) -> gboolean {
                NestedProbe* const self = static_cast<NestedProbe*>(data);
                self->probe.ran = true;
                self->probe.nested = hx::EditorApp::isInsideANestedLoop();
                self->then();
                return G_SOURCE_REMOVE;
            },
            this);
    }
};

TEST(EditorAppNestedLoopTest, APopUpMenusAndAModalDialogsLoopsAreNestedTheMainLoopIsNot)
{
    wxFrame* const frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(50, 50), wxSize(300, 200));
    frame->Show();
    ASSERT_TRUE(hxtest::pumpUntil([&] { return gtk_widget_get_mapped(frame->GetHandle()); }));

    Probe top;
    runFromTheMainLoop([&] {
        top.ran = true;
        top.nested = hx::EditorApp::isInsideANestedLoop();
    });
    EXPECT_TRUE(top.ran);
    EXPECT_FALSE(top.nested);

    // wxGTK spins a pop-up menu's loop one GTK iteration at a time, at the
    // main loop's GTK level.
    wxMenu menu;
    menu.Append(1, "one");
    menu.Append(2, "two");
    NestedProbe inMenu;
    inMenu.then = [&] { gtk_menu_shell_cancel(GTK_MENU_SHELL(menu.m_menu)); };
    runFromTheMainLoop([&] {
        inMenu.start();
        frame->PopupMenu(&menu, 10, 10);
    });
    EXPECT_TRUE(inMenu.probe.ran);
    EXPECT_TRUE(inMenu.probe.nested);

    wxDialog* const dialog = new wxDialog(frame, wxID_ANY, "dialog");
    NestedProbe inDialog;
    inDialog.then = [&] { dialog->EndModal(wxID_CANCEL); };
    runFromTheMainLoop([&] {
        inDialog.start();
        dialog->ShowModal();
    });
    EXPECT_TRUE(inDialog.probe.ran);
    EXPECT_TRUE(inDialog.probe.nested);

    dialog->Destroy();
    frame->Destroy();
    hxtest::pump();
}

} // namespace
