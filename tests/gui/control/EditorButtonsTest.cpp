/*
 * Checks how an editor turns button ids into calls on its member-function handlers. HandlerEditor
 * records each handler it runs as a word in calls. Its makeButton registers a button cut from the
 * shared two-strip image, with caller-chosen click and shift handlers and fixed enter and leave
 * handlers. The table test calls the editor's dispatch methods directly by id. The last test sends
 * a mouse release to the button itself, so the button has to reach its editor on its own.
 */
#include "gui/AudioEditor.h"

#include "gui/control/Button.h"
#include "gui/control/ControlTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Function-local static, so the XPM arrays outlive every bitmap made from them. Row y picks
// palette entry y / 18, so rows 0 to 17 are frameColour(1) and rows 18 to 35 are frameColour(2).
hxtest::TestImage const& strips()
{
    // Two button strips of 54 x 18 (three horizontal frames) one above the
    // other, as the command buttons' image holds them.
    static hxtest::TestImage const image(54, 36, {hxtest::frameColour(1), hxtest::frameColour(2)},
                                         [](int, int y) { return y / 18; });
    return image;
}

class HandlerEditor : public hx::AudioEditor
{
public:
    explicit HandlerEditor(hx::Globals* globals)
        : hx::AudioEditor(globals)
    {
    }
    // Each handler only appends its word, so a test can compare the whole call list against the
    // one it expects.
    void onClick() { calls.push_back("click"); }
    void onShift() { calls.push_back("shift"); }
    void onEnter() { calls.push_back("enter"); }
    void onLeave() { calls.push_back("leave"); }
    void makeButton(hx::AudioEditor::ButtonHandler clicked, hx::AudioEditor::ButtonHandler shift, wxWindow* parent,
                    wxRect subImage)
    {
        // Buttons get ids in the order they are added, starting at 0, which DispatchTable checks
        // for the first and third.
        addButton(0, 0, strips().xpm(), clicked, shift, static_cast<ButtonHandler>(&HandlerEditor::onEnter),
                  static_cast<ButtonHandler>(&HandlerEditor::onLeave), parent, "", subImage, 3, true);
    }
    std::vector<std::string> calls;
};

class EditorButtonsTest : public hxtest::ControlTest
{
protected:
    EditorButtonsTest()
        : handlers(new HandlerEditor(&globals))
    {
    }
    std::unique_ptr<HandlerEditor> handlers;
};

TEST_F(EditorButtonsTest, DispatchTable)
{
    using Handler = hx::AudioEditor::ButtonHandler;
    Handler const click = static_cast<Handler>(&HandlerEditor::onClick);
    Handler const shift = static_cast<Handler>(&HandlerEditor::onShift);
    handlers->makeButton(click, shift, frame, wxRect(0, 0, 54, 18));    // id 0
    handlers->makeButton(click, nullptr, frame, wxRect(0, 18, 54, 18)); // id 1
    handlers->makeButton(nullptr, nullptr, frame, wxRect(0, 0, 0, 0));  // id 2, whole image
    ASSERT_EQ(handlers->getButtons().size(), 3u);
    EXPECT_EQ(handlers->getButtons()[0]->getId(), 0);
    EXPECT_EQ(handlers->getButtons()[2]->getId(), 2);
    // A 54 x 18 sub-image holding three horizontal frames gives an 18 x 18 button; the whole 54 x
    // 36 image gives 18 x 36.
    EXPECT_EQ(handlers->getButtons()[1]->GetSize(), wxSize(18, 18));
    EXPECT_EQ(handlers->getButtons()[2]->GetSize(), wxSize(18, 36));

    struct Row
    {
        char const* label;
        // A pointer to an AudioEditor member, called on the HandlerEditor through its base class.
        void (hx::AudioEditor::*operation)(int);
        int id;
        std::vector<std::string> calls;
    };
    // Button 1 has no shift handler, so a shift-click runs its click handler instead. Button 2 has
    // no handlers at all, and ids 3 and -1 match no button, so those rows expect no call.
    std::vector<Row> const rows = {
        {"click", &hx::AudioEditor::buttonClicked, 0, {"click"}},
        {"shift-click with its own handler", &hx::AudioEditor::buttonShiftClicked, 0, {"shift"}},
        {"shift-click falls back to the click", &hx::AudioEditor::buttonShiftClicked, 1, {"click"}},
        {"neither handler: nothing", &hx::AudioEditor::buttonShiftClicked, 2, {}},
        {"click without handler", &hx::AudioEditor::buttonClicked, 2, {}},
        {"enter", &hx::AudioEditor::buttonEntered, 1, {"enter"}},
        {"leave", &hx::AudioEditor::buttonLeft, 2, {"leave"}},
        {"an id no button has", &hx::AudioEditor::buttonClicked, 3, {}},
        {"a negative id", &hx::AudioEditor::buttonShiftClicked, -1, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        // Cleared per row so each row sees only the calls its own operation caused.
        handlers->calls.clear();
        (handlers.get()->*row.operation)(row.id);
        EXPECT_EQ(handlers->calls, row.calls);
    }
}

TEST_F(EditorButtonsTest, AButtonReportsToItsEditor)
{
    handlers->makeButton(static_cast<hx::AudioEditor::ButtonHandler>(&HandlerEditor::onClick), nullptr, frame,
                         wxRect(0, 0, 54, 18));
    hx::Button* button = handlers->getButtons()[0];
    // Shift is held on the release and the button has no shift handler, so the editor must end up
    // in onClick whether the button reports a click or a shift-click.
    wxMouseEvent up = hxtest::mouseEvent(wxEVT_LEFT_UP, button, 3, 3, false, false, true, false);
    hxtest::send(button, up);
    EXPECT_EQ(handlers->calls, std::vector<std::string>{"click"});
}

} // namespace
