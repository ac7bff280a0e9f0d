/*
 * Tests a three-position switch driven by mouse presses and drags and by values the host sends.
 * The fixture builds the switch from a stacked three-frame image and registers it with the editor.
 * Edits therefore reach the RecordingGraph, and values set on the editor reach the switch. The
 * tables check how a pointer position picks a position and how out-of-range and NaN values are
 * bounded. Other tests check that bad construction arguments throw and that a value set on another
 * thread is applied only on the toolkit thread.
 */
#include "gui/control/HorizontalSwitch.h"

#include "gui/control/ControlTestFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <thread>

#include <wx/app.h>

namespace {

using hxtest::mouseEvent;
using hxtest::send;

constexpr int kParameterId = 9;

// Three frames of 60 x 20 stacked: frame i shows position i selected.
hxtest::TestImage const& switchImage()
{
    // 60 x 60 pixels, with row y coloured y / 20. The switch, one frame tall, is therefore 60 x
    // 20, and each position owns a 20-pixel-wide column.
    static hxtest::TestImage const image(60, 60,
                                         {hxtest::frameColour(40), hxtest::frameColour(41), hxtest::frameColour(42)},
                                         [](int, int y) { return y / 20; });
    return image;
}

class HorizontalSwitchTest : public hxtest::ControlTest
{
protected:
    HorizontalSwitchTest()
        : bitmap(switchImage().xpm())
    {
        // Three positions at client (10, 10), drawn from the fixture's bitmap member, whose
        // address the control is given.
        control = new hx::HorizontalSwitch(&globals, editor.get(), frame, kParameterId, 10, 10, 3, &bitmap);
        editor->registerAudioControl(control);
    }
    // Sends one mouse event at client (x, y), with the left button as given and no other button or
    // modifier held.
    void at(wxEventType type, int x, int y, bool left)
    {
        wxMouseEvent event = mouseEvent(type, control, x, y, left, false, false, false);
        send(control, event);
    }
    wxBitmap bitmap;
    hx::HorizontalSwitch* control = nullptr;
};

TEST_F(HorizontalSwitchTest, PointerTable)
{
    EXPECT_EQ(control->GetSize(), wxSize(60, 20));
    struct Row
    {
        char const* label;
        wxEventType type;
        int x;
        int y;
        bool left;
        int index;
        std::vector<float> sent;
    };
    // Rows run in order on one switch, so each starts from the index the row before left. For
    // example, a press at x 40 after x 59 is already at position 2 and sends nothing. The position
    // is x / 20 clamped to 0..2, so x 19 gives 0 and x 20 gives 1. Presses on the bottom two pixel
    // rows are ignored, and the graph receives the new position as a float.
    std::vector<Row> const rows = {
        {"press at x 0", wxEVT_LEFT_DOWN, 0, 5, true, 0, {}},
        {"press at x 20", wxEVT_LEFT_DOWN, 20, 5, true, 1, {1.0f}},
        {"press at x 19", wxEVT_LEFT_DOWN, 19, 5, true, 0, {0.0f}},
        {"press at x 59", wxEVT_LEFT_DOWN, 59, 5, true, 2, {2.0f}},
        {"press at x 40", wxEVT_LEFT_DOWN, 40, 5, true, 2, {}},
        {"press at x 39", wxEVT_LEFT_DOWN, 39, 5, true, 1, {1.0f}},
        {"bottom row ignored", wxEVT_LEFT_DOWN, 0, 19, true, 1, {}},
        {"second row from the bottom ignored", wxEVT_LEFT_DOWN, 0, 18, true, 1, {}},
        {"third row from the bottom selects", wxEVT_LEFT_DOWN, 0, 17, true, 0, {0.0f}},
        {"motion without the button", wxEVT_MOTION, 50, 5, false, 0, {}},
        {"drag right beyond the control", wxEVT_MOTION, 200, 5, true, 2, {2.0f}},
        {"drag left beyond the control", wxEVT_MOTION, -80, 5, true, 0, {0.0f}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        // Cleared per row so automatedValues and the edit counts cover only that row's event.
        graph.events.clear();
        at(row.type, row.x, row.y, row.left);
        EXPECT_EQ(control->getCurrentIndex(), row.index);
        EXPECT_EQ(graph.automatedValues(), row.sent);
        // Each change is one complete edit.
        EXPECT_EQ(graph.count(hx::kEventOpcode_BeginEdit), static_cast<int>(row.sent.size()));
        EXPECT_EQ(graph.count(hx::kEventOpcode_EndEdit), static_cast<int>(row.sent.size()));
    }
    // The last row left position 0, whose frame is frameColour(40); (30, 10) lies mid-control.
    wxColour expected = hxtest::frameColour(40);
    EXPECT_EQ(hxtest::pixelAt(control, 30, 10, expected), expected);
}

TEST_F(HorizontalSwitchTest, DragAcrossSendsOneEditPerPosition)
{
    // x 5 is already position 0, so the press sends nothing. The motions at 5, 8, ..., 59 cross
    // into position 1 at x 20 and into position 2 at x 41, one edit each.
    at(wxEVT_LEFT_DOWN, 5, 5, true);
    for (int x = 5; x < 60; x += 3) {
        at(wxEVT_MOTION, x, 5, true);
    }
    EXPECT_EQ(graph.automatedValues(), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(graph.count(hx::kEventOpcode_BeginEdit), 2);
    wxColour expected = hxtest::frameColour(42);
    EXPECT_EQ(hxtest::pixelAt(control, 30, 10, expected), expected);
}

TEST_F(HorizontalSwitchTest, HostValuesAreBounded)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float normalized;
        float rastered;
    };
    // Normalized values map onto positions 0..2, clamped at both ends, with NaN giving 0. Note
    // that 0.5 gives 1 but 0.49 gives 0.
    std::vector<Row> const rasters = {{0.0f, 0.0f}, {0.5f, 1.0f},  {1.0f, 2.0f}, {0.49f, 0.0f},
                                      {1.7f, 2.0f}, {-2.0f, 0.0f}, {nan, 0.0f},  {1e30f, 2.0f}};
    for (Row const& row : rasters) {
        EXPECT_EQ(control->getValueRastered(row.normalized), row.rastered) << row.normalized;
    }
    // The reverse map takes position 1 to 0.5 and position 2 to 1. It clamps 7 and -3 to the ends,
    // and NaN gives 0.
    std::vector<Row> const normals = {{0.0f, 0.0f}, {1.0f, 0.5f},  {2.0f, 1.0f},
                                      {7.0f, 1.0f}, {-3.0f, 0.0f}, {nan, 0.0f}};
    for (Row const& row : normals) {
        EXPECT_EQ(control->getValueNormalized(row.normalized), row.rastered) << row.normalized;
    }
    struct Shown
    {
        float value;
        int index;
    };
    // A value set on the editor is a position. A fraction drops to the lower position (2.9 shows
    // 2, 1.5 shows 1), and values past either end or NaN are clamped.
    std::vector<Shown> const shown = {{1.0f, 1}, {2.9f, 2}, {5.0f, 2}, {-1.0f, 0}, {1.5f, 1}, {nan, 0}};
    for (Shown const& row : shown) {
        editor->setParameter(kParameterId, row.value);
        EXPECT_EQ(control->getCurrentIndex(), row.index) << row.value;
    }
}

TEST_F(HorizontalSwitchTest, FewerThanTwoPositionsAreRefused)
{
    // Counted first, so the last check shows that a refused constructor leaves no child window
    // behind in the frame.
    int children = static_cast<int>(frame->GetChildren().size());
    for (int count : {1, 0, -3}) {
        EXPECT_THROW(new hx::HorizontalSwitch(&globals, editor.get(), frame, 1, 0, 0, count, &bitmap),
                     std::invalid_argument)
            << count;
    }
    wxBitmap tiny(switchImage().xpm());
    // A strip only two pixels tall is refused, even with a valid count of 3.
    wxBitmap twoRows = tiny.GetSubBitmap(wxRect(0, 0, 60, 2));
    EXPECT_THROW(new hx::HorizontalSwitch(&globals, editor.get(), frame, 1, 0, 0, 3, &twoRows), std::invalid_argument);
    EXPECT_EQ(static_cast<int>(frame->GetChildren().size()), children);
}

TEST_F(HorizontalSwitchTest, AValueFromAnotherThreadWaitsForTheToolkitThread)
{
    // setParameter from a thread other than the toolkit thread only queues the value. The switch
    // still shows 0 until idle processing applies it.
    std::thread host([this] { editor->setParameter(kParameterId, 2.0f); });
    host.join();
    EXPECT_EQ(control->getCurrentIndex(), 0);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(control->getCurrentIndex(), 2);
    // Without idle events (a host that pumps only pending events), the
    // editor's own call applies them.
    std::thread again([this] { editor->setParameter(kParameterId, 1.0f); });
    again.join();
    EXPECT_EQ(control->getCurrentIndex(), 2);
    editor->applyPendingValues();
    EXPECT_EQ(control->getCurrentIndex(), 1);
    editor->applyPendingValues(); // nothing pending: no change
    EXPECT_EQ(control->getCurrentIndex(), 1);
    // A newer value set on the toolkit thread drops the older pending one.
    std::thread older([this] { editor->setParameter(kParameterId, 2.0f); });
    older.join();
    editor->setParameter(kParameterId, 0.0f);
    // Idle processing after the direct 0 must not bring back the queued 2.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(control->getCurrentIndex(), 0);
}

} // namespace
