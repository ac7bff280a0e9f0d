// Sessions of the editor process side by side in one process, on stand-in
// host windows: each session's preset dialogs belong to its own editor's
// window while it is shown, whichever editor was opened last, and to none
// while it is not.

#include "product/swivelo/product/EditorSession.h"
#include "gui/base/WxWindow.h"
#include "presets/DialogPresetUserInterface.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/StandInHost.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"

#include <gtest/gtest.h>

#include <wx/textdlg.h>
#include <wx/toplevel.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using hx::EditorMessage;
using hx::EditorSession;

constexpr int kEditorWidth = 499;
constexpr int kEditorHeight = 669;

class TestOwner : public EditorSession::Owner
{
public:
    void sessionBusy() override {}
    // No test here destroys a window under an editor.
    [[noreturn]] void endForANewProcess() override { std::abort(); }
    bool isFinished() const override { return false; }
};

// One instance as the effect attaches it: the test keeps its end of the
// socket, the session gets the other and a mapping of the shared state.
struct Instance
{
    explicit Instance(EditorSession::Owner& owner)
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
            return;
        }
        effectEnd = ends[0];
        void* const memory =
            mmap(nullptr, sizeof(hx::SharedEditorState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            close(ends[1]);
            return;
        }
        hx::SharedEditorState* const state = static_cast<hx::SharedEditorState*>(memory);
        state->initialize();
        session = std::make_unique<EditorSession>(owner, ends[1], state, 1.0 / 60.0);
    }
    ~Instance()
    {
        session.reset();
        if (effectEnd >= 0) {
            close(effectEnd);
        }
    }
    Instance(Instance const&) = delete;
    Instance& operator=(Instance const&) = delete;

    // Sends the record and lets the session act on it.
    bool send(EditorMessage const& message)
    {
        unsigned char bytes[EditorMessage::BYTES];
        message.encode(bytes);
        return ::send(effectEnd, bytes, sizeof bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof bytes) &&
               session->readMessages();
    }
    bool open(Window window) { return send(EditorMessage::open(++sequence, window)); }
    bool closeEditor() { return send(EditorMessage::close(++sequence)); }

    // The toolkit's wrapper of the host window the session's dialogs belong
    // to; null for none.
    hx::WxWindow* dialogsHost()
    {
        wxWindow* const parent = session->getPresetUserInterface().getParentWindow();
        return parent != nullptr ? dynamic_cast<hx::WxWindow*>(wxGetTopLevelParent(parent)) : nullptr;
    }
    // That host window; 0 for none.
    Window dialogsWindow()
    {
        hx::WxWindow* const host = dialogsHost();
        return host != nullptr ? static_cast<Window>(reinterpret_cast<std::uintptr_t>(host->GetNativeWindow())) : 0;
    }

    int effectEnd = -1;
    std::uint32_t sequence = 0;
    std::unique_ptr<EditorSession> session;
};

// The GTK window a text-entry dialog of the interface is transient for,
// read while it is up; null for none.
GtkWindow* dialogOwner(hx::DialogPresetUserInterface& dialogs)
{
    struct Seen
    {
        GtkWindow* owner = nullptr;
        bool up = false;
    } seen;
    guint const source = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            Seen* const seen = static_cast<Seen*>(data);
            for (wxWindow* window : wxTopLevelWindows) {
                wxTextEntryDialog* const dialog = dynamic_cast<wxTextEntryDialog*>(window);
                if (dialog != nullptr && dialog->IsShown()) {
                    seen->up = true;
                    seen->owner = gtk_window_get_transient_for(GTK_WINDOW(dialog->GetHandle()));
                    dialog->EndModal(wxID_CANCEL);
                    return G_SOURCE_REMOVE;
                }
            }
            return G_SOURCE_CONTINUE;
        },
        &seen);
    wxString answer;
    dialogs.askText("We need your email address:", "Input Text", answer);
    if (!seen.up) {
        g_source_remove(source);
    }
    return seen.owner;
}

TEST(EditorSessionTest, EachSessionsPresetDialogsBelongToItsOwnEditorsWindow)
{
    hxtest::StandInHost host;
    ASSERT_NE(host.display, nullptr);
    Window const firstWindow = host.makeTopLevel(kEditorWidth, kEditorHeight, "first");
    Window const secondWindow = host.makeTopLevel(kEditorWidth, kEditorHeight, "second");
    TestOwner owner;
    Instance first(owner);
    Instance second(owner);
    ASSERT_TRUE(first.session && second.session);
    std::string error;
    ASSERT_TRUE(first.session->start(error)) << error;
    ASSERT_TRUE(second.session->start(error)) << error;
    EXPECT_EQ(first.dialogsWindow(), 0u);

    ASSERT_TRUE(first.open(firstWindow));
    ASSERT_TRUE(second.open(secondWindow));
    ASSERT_TRUE(first.session->isOpen() && second.session->isOpen());
    // The second was opened last; the first's dialogs are still its own.
    EXPECT_EQ(first.dialogsWindow(), firstWindow);
    EXPECT_EQ(second.dialogsWindow(), secondWindow);
    // A dialog shown is the toolkit's transient of its editor's window.
    hx::WxWindow* const firstHost = first.dialogsHost();
    ASSERT_NE(firstHost, nullptr);
    EXPECT_EQ(dialogOwner(first.session->getPresetUserInterface()), GTK_WINDOW(firstHost->GetHandle()));

    // Closed, an editor has no window for its dialogs; the other keeps its
    // own.
    ASSERT_TRUE(second.closeEditor());
    EXPECT_EQ(second.dialogsWindow(), 0u);
    EXPECT_EQ(first.dialogsWindow(), firstWindow);
    ASSERT_TRUE(first.closeEditor());
    EXPECT_EQ(first.dialogsWindow(), 0u);
    hxtest::pump();
    host.destroy(firstWindow);
    host.destroy(secondWindow);
}

} // namespace
