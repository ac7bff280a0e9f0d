#include "presets/DialogPresetUserInterface.h"
#include "presets/ModalDialogDriver.h"
#include "presets/PresetManager.h"
#include "presets/TemporaryFolder.h"
#include "presets/XTestInput.h"
#include "shared/Globals.h"
#include "support/TestHttpServer.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

// The generic message box needs the message dialog base declared first.
#include <wx/msgdlg.h>

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/generic/msgdlgg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace hx {
namespace {

using test::ModalDialogDriver;
using test::TestHttpServer;
using test::XTestInput;

// What a test saw of a dialog while it was up.
struct SeenDialog
{
    std::string title;
    std::string message;
    std::string value;
    bool parentless = false;
    wxRect onScreen;
};

// The title the window gives the X server (what a window manager shows).
std::string windowTitle(wxWindow* window)
{
    char const* const title = gtk_window_get_title(GTK_WINDOW(window->GetHandle()));
    return title != nullptr ? title : "";
}

// The dialog of this class that is up on the screen, if any.
template <typename Dialog>
Dialog* shown()
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* const dialog = dynamic_cast<Dialog*>(window);
        if (dialog != nullptr && dialog->IsShown() && gtk_widget_get_mapped(dialog->GetHandle()))
            return dialog;
    }
    return nullptr;
}

wxTextEntryDialog* shownTextEntryDialog()
{
    return shown<wxTextEntryDialog>();
}

wxGenericMessageDialog* shownMessageBox()
{
    return shown<wxGenericMessageDialog>();
}

template <typename Control>
Control* findControl(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* const control = dynamic_cast<Control*>(child))
            return control;
        if (Control* const inner = findControl<Control>(child))
            return inner;
    }
    return nullptr;
}

// The texts of every static text in the window, one per line.
std::string shownTexts(wxWindow* parent)
{
    std::string texts;
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* const text = dynamic_cast<wxStaticText*>(child))
            texts += text->GetLabel().utf8_string() + "\n";
        texts += shownTexts(child);
    }
    return texts;
}

// Notes where the dialog came up and gives it the keyboard, as a window
// manager would; false until the X server took the focus.
bool noteAndFocus(wxDialog* dialog, SeenDialog& seen)
{
    seen.title = windowTitle(dialog);
    seen.parentless = dialog->GetParent() == nullptr;
    seen.onScreen = dialog->GetScreenRect();
    return XTestInput::focus(dialog->GetHandle());
}

// Clicks the button of the dialog, which holds the keyboard, and again about
// once a second should a click be lost; false, since the step is done only
// when a later tick finds the dialog gone. That tick comes in the next modal
// loop, if any: a dialog's last step is never seen done.
bool clickUntilGone(wxDialog* dialog, wxWindow* button, int& ticks)
{
    if (button != nullptr && gtk_window_is_active(GTK_WINDOW(dialog->GetHandle())) && ticks++ % 50 == 0) {
        XTestInput::pointTo(button->GetHandle());
        XTestInput::click();
    }
    return false;
}

// The steps of a user who waits for the text-entry dialog, clicks into its
// field, types the text and clicks the button with the given id.
std::vector<ModalDialogDriver::Step> answerTextEntry(SeenDialog& seen, std::string const& text, int buttonId)
{
    return {
        {"the text-entry dialog comes up",
         [&seen] {
             wxTextEntryDialog* const dialog = shownTextEntryDialog();
             if (dialog == nullptr)
                 return false;
             wxStaticText* const message = findControl<wxStaticText>(dialog);
             seen.message = message != nullptr ? message->GetLabel().utf8_string() : "";
             wxTextCtrl* const field = findControl<wxTextCtrl>(dialog);
             seen.value = field != nullptr ? field->GetValue().utf8_string() : "(no field)";
             return noteAndFocus(dialog, seen);
         }},
        {"the pointer clicks into the field",
         [] {
             wxTextEntryDialog* const dialog = shownTextEntryDialog();
             if (dialog == nullptr || !gtk_window_is_active(GTK_WINDOW(dialog->GetHandle())))
                 return false;
             XTestInput::pointTo(findControl<wxTextCtrl>(dialog)->GetHandle());
             XTestInput::click();
             return true;
         }},
        {"the field has the keyboard",
         [text] {
             wxTextEntryDialog* const dialog = shownTextEntryDialog();
             wxTextCtrl* const field = dialog != nullptr ? findControl<wxTextCtrl>(dialog) : nullptr;
             if (field == nullptr || wxWindow::FindFocus() != field)
                 return false;
             XTestInput::type(text);
             return true;
         }},
        {"the typed text is in the field",
         [text] {
             wxTextEntryDialog* const dialog = shownTextEntryDialog();
             wxTextCtrl* const field = dialog != nullptr ? findControl<wxTextCtrl>(dialog) : nullptr;
             return field != nullptr && field->GetValue().utf8_string() == text;
         }},
        {"the button closes the dialog",
         [buttonId, ticks = 0]() mutable {
             wxTextEntryDialog* const dialog = shownTextEntryDialog();
             return dialog == nullptr || clickUntilGone(dialog, dialog->FindWindow(buttonId), ticks);
         }},
    };
}

// The steps of a user who waits for a message box, reads it and clicks OK.
std::vector<ModalDialogDriver::Step> acknowledgeMessage(SeenDialog& seen)
{
    return {
        {"the message box comes up",
         [&seen] {
             wxGenericMessageDialog* const box = shownMessageBox();
             if (box == nullptr)
                 return false;
             seen.message = box->GetMessage().utf8_string();
             seen.value = shownTexts(box);
             return noteAndFocus(box, seen);
         }},
        {"OK closes the message box",
         [ticks = 0]() mutable {
             wxGenericMessageDialog* const box = shownMessageBox();
             return box == nullptr || clickUntilGone(box, box->FindWindow(wxID_OK), ticks);
         }},
    };
}

void closeAnyDialog()
{
    if (wxTextEntryDialog* const dialog = shownTextEntryDialog())
        dialog->EndModal(wxID_CANCEL);
    if (wxGenericMessageDialog* const box = shownMessageBox())
        box->EndModal(wxID_OK);
}

class EnvironmentVariable
{
public:
    EnvironmentVariable(char const* name, std::string const& value)
        : m_name(name)
    {
        char const* const old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    char const* m_name;
    bool m_had = false;
    std::string m_old;
};

class DialogPresetUserInterfaceTest : public testing::Test
{
protected:
    DialogPresetUserInterfaceTest()
        : dataHome("XDG_DATA_HOME", folder.path())
        , manager(std::make_unique<PresetManager>(&globals))
    {
        manager->setDbScript(wxString::FromUTF8(server.url("/db.py")));
        manager->setTimeoutSeconds(5);
        hxtest::resetToolkitAssertCount();
    }
    ~DialogPresetUserInterfaceTest() override { EXPECT_EQ(hxtest::toolkitAssertCount(), 0); }

    // The dialog is centred on the screen: no parent, no window manager.
    static void expectCentred(wxRect const& onScreen)
    {
        wxSize const screen = wxGetDisplaySize();
        EXPECT_GT(onScreen.width, 0);
        EXPECT_NEAR(onScreen.x + onScreen.width / 2.0, screen.x / 2.0, 1.0) << onScreen.x << " " << onScreen.width;
        EXPECT_NEAR(onScreen.y + onScreen.height / 2.0, screen.y / 2.0, 1.0) << onScreen.y << " " << onScreen.height;
    }

    static void expectEmailDialog(SeenDialog const& seen)
    {
        EXPECT_EQ(seen.title, "Input Text");
        EXPECT_EQ(seen.message, "We need your email address:");
        EXPECT_EQ(seen.value, "");
        EXPECT_TRUE(seen.parentless);
        expectCentred(seen.onScreen);
    }

    // The box shows the text, each line of it in a static text (an empty
    // line is a gap), under the caption "Message".
    static void expectMessageBox(SeenDialog const& seen, std::string const& text)
    {
        EXPECT_EQ(seen.title, "Message");
        EXPECT_EQ(seen.message, text);
        std::string lines;
        for (std::size_t start = 0; start <= text.size();) {
            std::size_t const end = std::min(text.find('\n', start), text.size());
            if (end > start)
                lines += text.substr(start, end - start) + "\n";
            start = end + 1;
        }
        EXPECT_EQ(seen.value, lines);
        EXPECT_TRUE(seen.parentless);
        expectCentred(seen.onScreen);
    }

    // A user who types the address into the prompt, clicks OK, then reads
    // the message box and clicks OK; what they saw lands in prompt and
    // message.
    std::unique_ptr<ModalDialogDriver> answerThenAcknowledge()
    {
        std::vector<ModalDialogDriver::Step> steps = answerTextEntry(prompt, "me@example.org", wxID_OK);
        for (ModalDialogDriver::Step& step : acknowledgeMessage(message))
            steps.push_back(step);
        return std::make_unique<ModalDialogDriver>(steps, closeAnyDialog);
    }

    test::TemporaryFolder folder;
    EnvironmentVariable dataHome;
    Globals globals;
    TestHttpServer server;
    std::unique_ptr<PresetManager> manager;
    SeenDialog prompt;
    SeenDialog message;
};

TEST_F(DialogPresetUserInterfaceTest, TheTypedAddressIsSentAndTheAnswerShown)
{
    server.addReply(TestHttpServer::ok("NoMoreUnknownPresets"));
    std::unique_ptr<ModalDialogDriver> const driver = answerThenAcknowledge();

    EXPECT_EQ(manager->downloadPreset(), ExchangeResult::NothingNew);
    EXPECT_EQ(driver->stuckAt(), "");
    expectEmailDialog(prompt);
    EXPECT_EQ(manager->getUserEmail(), "me@example.org");
    ASSERT_EQ(server.requestTargets().size(), 1u);
    EXPECT_EQ(server.requestTargets()[0],
              "/db.py?action=download_preset&product=arcwise&version=1.0a1&username=me@example.org");
    expectMessageBox(message, "There are currently no more presets\nthat you do not own yet.");
}

TEST_F(DialogPresetUserInterfaceTest, AnUploadAlreadyInTheDatabaseNamesTheAuthorOnRecord)
{
    server.addReply(TestHttpServer::ok("PresetAlreadyInDbError\nAlice Author"));
    std::unique_ptr<ModalDialogDriver> const driver = answerThenAcknowledge();

    std::string bytes = "preset bytes";
    void* data = &bytes[0];
    EXPECT_EQ(manager->uploadPreset(&data, static_cast<int>(bytes.size()), "Pad"), ExchangeResult::Stored);
    EXPECT_EQ(driver->stuckAt(), "");
    expectEmailDialog(prompt);
    expectMessageBox(message, "This preset is already in our database.\nThe author is Alice Author.\n\nWe added "
                              "the preset to your library.");
    ASSERT_EQ(manager->getPresets().size(), 1u);
    EXPECT_EQ(manager->getPresets()[0].getAuthor(), "Alice Author");
}

TEST_F(DialogPresetUserInterfaceTest, CancelCancelsTheRequest)
{
    ModalDialogDriver driver(answerTextEntry(prompt, "me@example.org", wxID_CANCEL), closeAnyDialog);
    EXPECT_EQ(manager->downloadPreset(), ExchangeResult::Cancelled);
    EXPECT_EQ(driver.stuckAt(), "");
    expectEmailDialog(prompt);
    EXPECT_EQ(manager->getUserEmail(), "");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(shownMessageBox(), nullptr);
}

// Only the toolkit's thread may show a window: any other gets a cancel and
// the standard error stream, and nothing comes up.
TEST_F(DialogPresetUserInterfaceTest, OffTheToolkitThreadNothingIsShown)
{
    bool answered = true;
    wxString answer = "kept?";
    std::thread([&] {
        DialogPresetUserInterface& dialogs = DialogPresetUserInterface::instance();
        answered = dialogs.askText("We need your email address:", "Input Text", answer);
        dialogs.showMessage("A message", "Message");
    }).join();
    EXPECT_FALSE(answered);
    EXPECT_EQ(answer, "");
    hxtest::pump();
    EXPECT_EQ(shownTextEntryDialog(), nullptr);
    EXPECT_EQ(shownMessageBox(), nullptr);
}

// A server's message of one long line wraps to fit the screen; one far
// taller than the screen shows in a scrolling box that fits it, whole.
TEST_F(DialogPresetUserInterfaceTest, LongMessagesFitTheScreen)
{
    wxRect const screen = wxDisplay(0u).GetGeometry();
    struct Case
    {
        char const* name;
        int words;
    };
    for (Case const& c : {Case{"a long line", 120}, Case{"a message taller than the screen", 1800}}) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int i = 0; i < c.words; ++i)
            text += (i > 0 ? " " : "") + std::string("word") + std::to_string(i);
        wxRect onScreen;
        std::string shownText;
        ModalDialogDriver driver(
            {{"the message comes up",
              [&] {
                  for (wxWindow* window : wxTopLevelWindows) {
                      auto* const dialog = dynamic_cast<wxDialog*>(window);
                      if (dialog == nullptr || !dialog->IsShown() || !gtk_widget_get_mapped(dialog->GetHandle()))
                          continue;
                      onScreen = dialog->GetScreenRect();
                      wxTextCtrl* const field = findControl<wxTextCtrl>(dialog);
                      shownText = field != nullptr ? field->GetValue().utf8_string() : shownTexts(dialog);
                      dialog->EndModal(wxID_OK);
                      return true;
                  }
                  return false;
              }}},
            closeAnyDialog);
        DialogPresetUserInterface::instance().showMessage(wxString::FromUTF8(text), "Message");
        EXPECT_EQ(driver.stuckAt(), "");
        EXPECT_TRUE(screen.Contains(onScreen))
            << onScreen.x << "," << onScreen.y << " " << onScreen.width << "x" << onScreen.height;
        // Every word is shown, in order, only the breaks between them differ.
        std::string flattened = shownText;
        std::replace(flattened.begin(), flattened.end(), '\n', ' ');
        while (!flattened.empty() && flattened.back() == ' ')
            flattened.pop_back();
        EXPECT_EQ(flattened, text);
    }
}

// With an editor's window set, the dialogs of its interface are its own: a
// window manager keeps them above it, and they come up over it. Two editors
// in one process each have theirs, whichever was shown last.
TEST_F(DialogPresetUserInterfaceTest, TheDialogsBelongToTheirEditorsWindow)
{
    wxFrame* const first = new wxFrame(nullptr, wxID_ANY, "first", wxPoint(100, 100), wxSize(499, 669));
    wxFrame* const second = new wxFrame(nullptr, wxID_ANY, "second", wxPoint(620, 100), wxSize(499, 669));
    first->Show();
    second->Show();
    hxtest::pump();
    DialogPresetUserInterface firstDialogs(first);
    DialogPresetUserInterface secondDialogs;
    secondDialogs.setParentWindow(second);
    struct Case
    {
        char const* what;
        DialogPresetUserInterface& dialogs;
        wxWindow* parent;
    };
    Case const cases[] = {
        {"the first editor's", firstDialogs, first},
        {"the second editor's, shown last", secondDialogs, second},
        {"the first editor's again", firstDialogs, first},
    };
    for (Case const& c : cases) {
        wxWindow* parent = nullptr;
        bool seen = false;
        ModalDialogDriver driver({{"the text-entry dialog comes up",
                                   [&] {
                                       wxTextEntryDialog* const dialog = shownTextEntryDialog();
                                       if (dialog == nullptr)
                                           return false;
                                       parent = dialog->GetParent();
                                       seen = true;
                                       dialog->EndModal(wxID_CANCEL);
                                       return true;
                                   }}},
                                 closeAnyDialog);
        wxString answer;
        EXPECT_FALSE(c.dialogs.askText("We need your email address:", "Input Text", answer)) << c.what;
        EXPECT_EQ(driver.stuckAt(), "") << c.what;
        EXPECT_TRUE(seen) << c.what;
        EXPECT_EQ(parent, c.parent) << c.what;
    }
    firstDialogs.setParentWindow(nullptr);
    secondDialogs.setParentWindow(nullptr);
    first->Destroy();
    second->Destroy();
    hxtest::pump();
}

} // namespace
} // namespace hx
