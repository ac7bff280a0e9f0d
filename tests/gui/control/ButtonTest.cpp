/*
 * Tests hx::Button, an image button that draws one frame of a bitmap strip and reports enter,
 * leave, click and shift-click to a listener. While hovered, it shows its help text in the
 * editor's information line. The fixture builds the line and a button at (20, 20). run() replays a
 * script of synthetic mouse events, one letter per event. The event table checks the listener's
 * calls, the press and hover state, the frame drawn, a sample pixel and the line's text after each
 * script. The last test uses real pointer and keyboard input.
 */
#include "gui/control/Button.h"

#include "gui/control/ControlTestFixture.h"
#include "gui/control/InfoLabel.h"
#include "gui/event/ButtonListener.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <string>

namespace {

using hxtest::mouseEvent;
using hxtest::send;

// Records each call as its name followed by the id, so that whole sequences can be compared as
// vectors.
class RecordingButtonListener : public hx::ButtonListener
{
public:
    void buttonClicked(int id) override { calls.push_back("click" + std::to_string(id)); }
    void buttonShiftClicked(int id) override { calls.push_back("shift" + std::to_string(id)); }
    void buttonEntered(int id) override { calls.push_back("enter" + std::to_string(id)); }
    void buttonLeft(int id) override { calls.push_back("leave" + std::to_string(id)); }
    std::vector<std::string> calls;
};

// Three 18 x 18 frames side by side: normal, over, over while pressed.
hxtest::TestImage const& strip()
{
    // A 54 x 18 strip: x / 18 picks colour 0, 1 or 2, so the pixel at (9, 9) of the button tells
    // which frame is drawn.
    static hxtest::TestImage const image(54, 18,
                                         {hxtest::frameColour(10), hxtest::frameColour(20), hxtest::frameColour(30)},
                                         [](int x, int) { return x / 18; });
    return image;
}

hxtest::TestImage const& background()
{
    static hxtest::TestImage const image(320, 240, {wxColour(30, 60, 90)}, [](int, int) { return 0; });
    return image;
}

class ButtonTest : public hxtest::ControlTest
{
protected:
    ButtonTest()
        : bitmap(strip().xpm())
    {
        // This line's permanent text, "perm", is what shows whenever no button's help text is
        // shown.
        line = new hx::InfoLabel(&globals, editor.get(), frame, 5, 100, 300, 40, "perm", background().xpm(), 13,
                                 static_cast<wxAlignment>(0), *wxWHITE, false);
        editor->setInfoLabel(line);
        globals.setInfoLabelListener(editor.get());
        // The strip's width is divided by the argument 3, so 54 / 3 = 18 here, while the button
        // built with 2 below gets 54 / 2 = 27.
        button = new hx::Button(&globals, editor.get(), frame, &listener, 20, 20, &bitmap, 7, "help text", 3, true);
    }
    ~ButtonTest() override { delete button; }

    // 'E' enter, 'e' enter with the left button held, 'L' leave, 'D' left
    // press, 'U' left release over the button, 'S' Shift + release over it,
    // 'O' release outside (the toolkit sends it to the pressed window).
    void run(std::string const& script)
    {
        // Events go straight to the button, with no real pointer involved, so the outcome does not
        // depend on the display.
        for (char step : script) {
            wxMouseEvent event;
            switch (step) {
            case 'E':
                event = mouseEvent(wxEVT_ENTER_WINDOW, button, 5, 5, false, false, false, false);
                break;
            case 'e':
                // Entering with the left button already held counts as pressed, as the row "e"
                // expects.
                event = mouseEvent(wxEVT_ENTER_WINDOW, button, 5, 5, true, false, false, false);
                break;
            case 'L':
                event = mouseEvent(wxEVT_LEAVE_WINDOW, button, 30, 5, false, false, false, false);
                break;
            case 'D':
                event = mouseEvent(wxEVT_LEFT_DOWN, button, 5, 5, true, false, false, false);
                break;
            case 'U':
                event = mouseEvent(wxEVT_LEFT_UP, button, 5, 5, false, false, false, false);
                break;
            case 'S':
                event = mouseEvent(wxEVT_LEFT_UP, button, 5, 5, false, false, true, false);
                break;
            case 'O':
                // x = 40 is beyond the 18-pixel-wide button, so this release happens outside it.
                event = mouseEvent(wxEVT_LEFT_UP, button, 40, 5, false, false, false, false);
                break;
            }
            send(button, event);
        }
    }

    wxBitmap bitmap;
    RecordingButtonListener listener;
    hx::InfoLabel* line = nullptr;
    hx::Button* button = nullptr;
};

TEST_F(ButtonTest, IsOneFrameLarge)
{
    EXPECT_EQ(button->GetSize(), wxSize(18, 18));
}

TEST_F(ButtonTest, EventTable)
{
    struct Row
    {
        char const* script;
        std::vector<std::string> calls;
        bool pressed;
        bool over;
        int offset; // frame shown: 0, 18 (over) or 36 (over and pressed)
        char const* info;
    };
    // For example, "EDL" leaves the button pressed but shows frame 0 and "perm" while the pointer
    // is outside, and "EDLE" brings the pointer back and drops the pressed state.
    std::vector<Row> const rows = {
        {"E", {"enter7"}, false, true, 18, "help text"},
        {"ED", {"enter7"}, true, true, 36, "help text"},
        {"EDU", {"enter7", "click7"}, false, true, 18, "help text"},
        {"EDS", {"enter7", "shift7"}, false, true, 18, "help text"},
        {"EDUL", {"enter7", "click7", "leave7"}, false, false, 0, "perm"},
        {"e", {"enter7"}, true, true, 36, "help text"},
        {"eU", {"enter7", "click7"}, false, true, 18, "help text"},
        // Pressed, dragged out and released outside: no click.
        {"EDLO", {"enter7", "leave7"}, false, false, 0, "perm"},
        {"EDO", {"enter7"}, false, true, 18, "help text"},
        // Pressed and left: pressed stays, the normal frame shows outside.
        {"EDL", {"enter7", "leave7"}, true, false, 0, "perm"},
        {"EDLE", {"enter7", "leave7", "enter7"}, false, true, 18, "help text"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.script);
        listener.calls.clear();
        run(row.script);
        EXPECT_EQ(listener.calls, row.calls);
        EXPECT_EQ(button->isPressed(), row.pressed);
        EXPECT_EQ(button->isMouseOver(), row.over);
        EXPECT_EQ(button->frameOffset(), row.offset);
        EXPECT_EQ(line->GetLabel(), row.info);
        // Offset 36 gives 10 + 10 * 36 / 18 = 30, the third frame's colour.
        wxColour expected = hxtest::frameColour(10 + 10 * row.offset / 18);
        EXPECT_EQ(hxtest::pixelAt(button, 9, 9, expected), expected);
        // Resets for the next row: leave if the pointer is over, then enter, release and leave if
        // the button is still pressed. Those calls are cleared afterwards.
        run(row.over ? "L" : ""); // back outside for the next row
        run(button->isPressed() ? "EUL" : "");
        listener.calls.clear();
    }
}

TEST_F(ButtonTest, AButtonWithoutHelpTextNeverTouchesTheInformationLine)
{
    // The divisor 2 gives 54 / 2 = 27 as the width.
    auto* quiet = new hx::Button(&globals, editor.get(), frame, &listener, 60, 20, &bitmap, 8, "", 2, true);
    EXPECT_EQ(quiet->GetSize(), wxSize(27, 18));
    // Text that another party set must survive the enter and leave of a button whose help text is
    // empty.
    line->showTempText("someone else's");
    wxMouseEvent enter = mouseEvent(wxEVT_ENTER_WINDOW, quiet, 1, 1, false, false, false, false);
    send(quiet, enter);
    wxMouseEvent leave = mouseEvent(wxEVT_LEAVE_WINDOW, quiet, 40, 1, false, false, false, false);
    send(quiet, leave);
    EXPECT_EQ(line->GetLabel(), "someone else's");
    delete quiet;
}

TEST_F(ButtonTest, RealInputShiftClickAndReleaseOutside)
{
    wxUIActionSimulator input;
    wxPoint centre = button->ClientToScreen(wxPoint(9, 9));
    input.MouseMove(centre);
    // Waits for hover, so the enter call is already logged when the log is cleared.
    hxtest::pumpUntil([&] { return button->isMouseOver(); });
    listener.calls.clear();

    // Holding Shift across the click makes the release a shift-click.
    input.KeyDown(WXK_SHIFT);
    input.MouseClick();
    input.KeyUp(WXK_SHIFT);
    ASSERT_TRUE(hxtest::pumpUntil([&] { return !listener.calls.empty(); }));
    EXPECT_EQ(listener.calls, std::vector<std::string>{"shift7"});

    // Press on the button, move away, release: the toolkit hands the release
    // to the button, which reports nothing.
    listener.calls.clear();
    input.MouseDown();
    hxtest::pumpUntil([&] { return button->isPressed(); });
    // Moves 100 pixels to the right, well off the 18-pixel-wide button, while the mouse button is
    // still down.
    input.MouseMove(centre + wxPoint(100, 0));
    hxtest::pumpUntil([&] { return !button->isMouseOver(); });
    input.MouseUp();
    hxtest::pumpUntil([&] { return !button->isPressed(); });
    EXPECT_EQ(listener.calls, std::vector<std::string>{"leave7"});
}

} // namespace
