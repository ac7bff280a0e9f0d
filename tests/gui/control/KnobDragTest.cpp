/*
 * Tests dragging a knob and a value display through a fake pointer layer that counts hides, shows
 * and reads and feeds queued relative motion. The fixture installs the fake for the test's life,
 * then builds and registers a 101-frame knob for one parameter. A drag therefore sends begin,
 * automated value and end to the RecordingGraph, which mirrors the value back to every registered
 * control. The tests check step sizes, clamping, Ctrl reset and two-button fine mode. They also
 * check how capture loss or an ended gesture closes the edit, and that a knob and a display for
 * one parameter follow each other.
 */
#include "gui/control/Knob.h"

#include "gui/control/ControlTestFixture.h"
#include "gui/control/ParamDisplay.h"
#include "platform/pointer/PointerLayers.h"
#include "support/gui/FakePointerLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using hxtest::mouseEvent;
using hxtest::send;

constexpr int kParameterId = 5;
constexpr int kFrameHeight = hxtest::kKnobFrameHeight;
// Single-precision sums of a value and a few steps: a few ulps of 1.
constexpr float kValueTolerance = 1e-6f;

// The display's text for a value, for example 0.5 shows as "0.500".
wxString threeDecimals(float value)
{
    return wxString::Format("%.3f", value);
}

class KnobDragTest : public hxtest::ControlTest
{
protected:
    KnobDragTest()
        : previousLayer(hx::PointerLayers::install(&pointer))
    {
        // Each frame is kFrameHeight pixels of one colour, so value 0.5 shows frame 50, at offset
        // 50 * 33.
        strip = new wxBitmap(hxtest::knobStrip().xpm());
        knob = new hx::Knob(&globals, editor.get(), frame, kParameterId, 10, 10, kFrameHeight, strip, nullptr);
        editor->registerAudioControl(knob);
        hxtest::pump();
    }
    ~KnobDragTest() override
    {
        // The editor deletes its registered controls, and a knob destroyed mid-drag shows the
        // pointer through the installed layer. So the editor goes before the fake is swapped out,
        // and before the strip the knob draws from is freed.
        editor.reset();
        hx::PointerLayers::install(previousLayer);
        delete strip;
    }

    // Presses at (16, 16), inside the 33-pixel knob. With both buttons held, the event is a
    // right-button down.
    void press(bool left, bool right, bool control = false)
    {
        wxMouseEvent event =
            mouseEvent(left && !right ? wxEVT_LEFT_DOWN : wxEVT_RIGHT_DOWN, knob, 16, 16, left, right, false, control);
        send(knob, event);
    }
    void move(int dx, int dy, bool left, bool right, bool shift)
    {
        // A drag reads its movement from the layer, so the delta is queued there before the motion
        // event is sent.
        pointer.queueMotion(dx, dy);
        wxMouseEvent event = mouseEvent(wxEVT_MOTION, knob, 16 + dx, 16 + dy, left, right, shift, false);
        send(knob, event);
    }
    // The flags are the button state after the release: letting go of left while right stays down
    // keeps a two-button drag going.
    void release(wxEventType type, bool leftStillDown, bool rightStillDown)
    {
        wxMouseEvent event = mouseEvent(type, knob, 16, 16, leftStillDown, rightStillDown, false, false);
        send(knob, event);
    }

    hxtest::FakePointerLayer pointer;
    hx::PointerLayer* previousLayer;
    wxBitmap* strip = nullptr;
    hx::Knob* knob = nullptr;

    // A drag-edited value display for the same parameter, registered with
    // the editor (which owns it).
    hx::ParamDisplay* makeDisplay()
    {
        // Static for the same reason as the test images: its arrays must outlive the display made
        // from them.
        static hxtest::TestImage const background(100, 60, {wxColour(10, 20, 30)}, [](int, int) { return 0; });
        auto* display =
            new hx::ParamDisplay(&globals, editor.get(), frame, kParameterId, 50, 10, 60, 16, background.xpm(), 11,
                                 static_cast<wxAlignment>(0), *wxWHITE, wxNullColour, wxNullColour, wxNullColour);
        display->setStringConverter(threeDecimals);
        editor->registerAudioControl(display);
        return display;
    }
};

struct DragCase
{
    char const* label;
    float start;
    bool controlPress;
    bool shift;
    bool bothButtons;
    std::vector<int> dys;
    std::vector<float> expected;
};

TEST_F(KnobDragTest, DragTable)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // A drag moves the value 0.005 per pixel coarse and 0.00025 fine, and a negative dy raises it.
    // From 0.99, 10 px up would reach 1.04 and is clamped to 1. A host value of 1.7 starts at 1,
    // so 10 px down gives 0.95. NaN starts at 0, so 10 px up gives 0.05. Ctrl on the press sends
    // 0.5 before the drag adds 0.05.
    std::vector<DragCase> const cases = {
        {"coarse: 10 px up from 0.5", 0.5f, false, false, false, {-10}, {0.5f + 10 * 0.005f}},
        {"fine with Shift", 0.5f, false, true, false, {-10}, {0.5f + 10 * 0.00025f}},
        {"fine with both buttons", 0.5f, false, false, true, {-10}, {0.5f + 10 * 0.00025f}},
        {"clamped at 1", 0.99f, false, false, false, {-10}, {1.0f}},
        {"clamped at 0", 0.01f, false, false, false, {10}, {0.0f}},
        {"down lowers", 0.5f, false, false, false, {4}, {0.48f}},
        {"several steps", 0.5f, false, false, false, {-4, -6, 2}, {0.52f, 0.55f, 0.54f}},
        {"Ctrl sets 0.5, drag goes on from there", 0.2f, true, false, false, {-10}, {0.5f, 0.55f}},
        {"host value above 1 drags from 1", 1.7f, false, false, false, {10}, {0.95f}},
        {"NaN from the host drags from 0", nan, false, false, false, {-10}, {0.05f}},
    };
    for (DragCase const& c : cases) {
        SCOPED_TRACE(c.label);
        graph.events.clear();
        knob->setValue(c.start);
        int hidesBefore = pointer.hides;
        press(true, false, c.controlPress);
        if (c.bothButtons) {
            // The second press adds the right button to a drag already begun. It must neither
            // start a second edit nor hide the pointer again.
            press(true, true);
        }
        EXPECT_TRUE(knob->isDragging());
        EXPECT_TRUE(knob->HasCapture());
        // The pointer is hidden once, as soon as the press starts the drag.
        EXPECT_EQ(pointer.hiddenCount(), 1);
        for (int dy : c.dys) {
            move(0, dy, true, c.bothButtons, c.shift);
        }
        if (c.bothButtons) {
            // With the right button still held, letting go of left keeps the drag; only the last
            // release ends it.
            release(wxEVT_LEFT_UP, false, true);
            EXPECT_TRUE(knob->isDragging());
            release(wxEVT_RIGHT_UP, false, false);
        } else {
            release(wxEVT_LEFT_UP, false, false);
        }
        std::vector<float> values = graph.automatedValues();
        ASSERT_EQ(values.size(), c.expected.size());
        for (size_t k = 0; k < values.size(); ++k) {
            EXPECT_NEAR(values[k], c.expected[k], kValueTolerance) << "value " << k;
        }
        EXPECT_NEAR(knob->getValue(), c.expected.back(), kValueTolerance);
        // However many motion steps there are, the drag is one edit: the begin is the first event
        // and the end the last.
        EXPECT_EQ(graph.count(hx::kEventOpcode_BeginEdit), 1);
        EXPECT_EQ(graph.count(hx::kEventOpcode_EndEdit), 1);
        EXPECT_EQ(graph.events.front().opcode, hx::kEventOpcode_BeginEdit);
        EXPECT_EQ(graph.events.back().opcode, hx::kEventOpcode_EndEdit);
        EXPECT_FALSE(knob->isDragging());
        EXPECT_FALSE(knob->HasCapture());
        // Exactly one hide per drag, matched by a show on release, with relative mode switched
        // back off.
        EXPECT_EQ(pointer.hides, hidesBefore + 1);
        EXPECT_EQ(pointer.hides, pointer.shows);
        EXPECT_EQ(pointer.hiddenCount(), 0);
        EXPECT_FALSE(pointer.isRelative());
    }
}

TEST_F(KnobDragTest, MotionWithoutVerticalChangeOrWithoutDragSendsNothing)
{
    knob->setValue(0.3f);
    wxMouseEvent idle = mouseEvent(wxEVT_MOTION, knob, 16, 6, false, false, false, false);
    send(knob, idle); // no press: not dragging, the layer is not even read
    EXPECT_EQ(pointer.reads, 0);
    press(true, false);
    move(7, 0, true, false, false); // horizontal only
    release(wxEVT_LEFT_UP, false, false);
    EXPECT_TRUE(graph.automatedValues().empty());
    EXPECT_FLOAT_EQ(knob->getValue(), 0.3f);
}

TEST_F(KnobDragTest, ReleasingOneOfTwoButtonsKeepsTheDragInCoarseMode)
{
    knob->setValue(0.5f);
    press(true, false);
    press(true, true);
    move(0, -10, true, true, false); // fine: 0.5025
    release(wxEVT_RIGHT_UP, true, false);
    EXPECT_TRUE(knob->isDragging());
    EXPECT_EQ(graph.count(hx::kEventOpcode_EndEdit), 0);
    move(0, -10, true, false, false); // coarse again: + 0.05
    release(wxEVT_LEFT_UP, false, false);
    // 0.5 + 10 * 0.00025 = 0.5025 in fine mode, then 10 px coarse adds 0.05.
    EXPECT_NEAR(knob->getValue(), 0.5025f + 0.05f, kValueTolerance);
    EXPECT_EQ(graph.count(hx::kEventOpcode_EndEdit), 1);
    EXPECT_EQ(pointer.hides, 1);
    EXPECT_EQ(pointer.shows, 1);
}

TEST_F(KnobDragTest, LosingTheCaptureEndsTheDragAndShowsThePointer)
{
    knob->setValue(0.5f);
    press(true, false);
    move(0, -2, true, false, false);
    // The capture loss alone closes the edit and shows the pointer, with no button release.
    wxMouseCaptureLostEvent lost(knob->GetId());
    lost.SetEventObject(knob);
    send(knob, lost);
    EXPECT_FALSE(knob->isDragging());
    EXPECT_FALSE(knob->HasCapture());
    EXPECT_EQ(graph.count(hx::kEventOpcode_BeginEdit), 1);
    EXPECT_EQ(graph.count(hx::kEventOpcode_EndEdit), 1);
    EXPECT_EQ(pointer.hides, 1);
    EXPECT_EQ(pointer.shows, 1);
    EXPECT_FALSE(pointer.isRelative());
    // A second loss or a stray release finds no drag: no second show or end.
    send(knob, lost);
    release(wxEVT_LEFT_UP, false, false);
    EXPECT_EQ(pointer.shows, 1);
    EXPECT_EQ(graph.count(hx::kEventOpcode_EndEdit), 1);
}

TEST_F(KnobDragTest, APressDuringADragIsIgnored)
{
    knob->setValue(0.2f);
    press(true, false);
    press(true, true, true); // with Ctrl: would jump to 0.5 if it counted
    // The ignored Ctrl press sends no value and does not begin a second edit.
    EXPECT_EQ(graph.count(hx::kEventOpcode_BeginEdit), 1);
    EXPECT_TRUE(graph.automatedValues().empty());
    EXPECT_EQ(pointer.hides, 1);
    release(wxEVT_LEFT_UP, false, false);
    EXPECT_EQ(pointer.shows, 1);
}

TEST_F(KnobDragTest, EndingTheGesturesMidDragEndsTheEditAndTheNextPressBeginsAnother)
{
    hx::ParamDisplay* const display = makeDisplay();
    struct Case
    {
        char const* what;
        hx::AudioControl* control;
        // The host destroyed the windows: the server ended the capture.
        bool windowsGone;
    };
    Case const cases[] = {
        {"the knob, as the editor leaves the host's window", knob, false},
        {"the display, as the editor leaves the host's window", display, false},
        {"the knob, in windows the host destroyed", knob, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        graph.events.clear();
        editor->setParameter(kParameterId, 0.5f);
        // A press, 4 px of upward motion and, when endsItself, the release. The first call leaves
        // the drag open for the case to end.
        auto drag = [&](bool endsItself) {
            wxMouseEvent down = mouseEvent(wxEVT_LEFT_DOWN, c.control, 5, 5, true, false, false, false);
            send(c.control, down);
            pointer.queueMotion(0, -4);
            wxMouseEvent motion = mouseEvent(wxEVT_MOTION, c.control, 5, 1, true, false, false, false);
            send(c.control, motion);
            if (endsItself) {
                wxMouseEvent up = mouseEvent(wxEVT_LEFT_UP, c.control, 5, 1, false, false, false, false);
                send(c.control, up);
            }
        };
        drag(false);
        if (c.windowsGone) {
            // true means the windows are gone, so the control ends the drag without releasing the
            // capture; the test releases it itself.
            c.control->endGesture(true);
            EXPECT_TRUE(c.control->HasCapture());
            c.control->ReleaseMouse();
        } else {
            // The editor ends the gesture of every registered control and releases its capture.
            editor->endGestures();
            EXPECT_FALSE(c.control->HasCapture());
        }
        EXPECT_EQ(pointer.hiddenCount(), 0);
        EXPECT_FALSE(pointer.isRelative());
        // The button's release, and a second end, find no drag.
        wxMouseEvent up = mouseEvent(wxEVT_LEFT_UP, c.control, 5, 1, false, false, false, false);
        send(c.control, up);
        // Both the stray release and the second end must find no drag, so the only events are the
        // two complete edits checked below.
        editor->endGestures();

        drag(true);
        std::vector<hx::EventOpcode> opcodes;
        for (hxtest::EditEvent const& event : graph.events) {
            opcodes.push_back(event.opcode);
            EXPECT_EQ(event.id, kParameterId);
        }
        std::vector<hx::EventOpcode> const expected = {
            hx::kEventOpcode_BeginEdit, hx::kEventOpcode_SetParameterAutomated, hx::kEventOpcode_EndEdit,
            hx::kEventOpcode_BeginEdit, hx::kEventOpcode_SetParameterAutomated, hx::kEventOpcode_EndEdit};
        EXPECT_EQ(opcodes, expected);
        EXPECT_EQ(pointer.hides, pointer.shows);
    }
}

TEST_F(KnobDragTest, AKnobDeletedDuringADragShowsThePointer)
{
    press(true, false);
    EXPECT_EQ(pointer.hiddenCount(), 1);
    editor.reset(); // deletes the registered knob
    knob = nullptr;
    // Destroying the knob during its drag shows the pointer again.
    EXPECT_EQ(pointer.hiddenCount(), 0);
    EXPECT_EQ(pointer.hides, pointer.shows);
}

TEST_F(KnobDragTest, DraggingTheDisplayMovesTheKnobThroughTheGraphAndBack)
{
    hx::ParamDisplay* const display = makeDisplay();
    // No value has reached the display yet, so it shows "--".
    EXPECT_EQ(display->GetLabel(), "--");
    editor->setParameter(kParameterId, 0.5f);
    EXPECT_EQ(display->GetLabel(), "0.500");
    // 0.5 of the 101-frame strip is frame 50.
    EXPECT_EQ(knob->getFrameOffset(), 50 * kFrameHeight);

    wxMouseEvent down = mouseEvent(wxEVT_LEFT_DOWN, display, 5, 5, true, false, false, false);
    send(display, down);
    pointer.queueMotion(0, -10);
    // Drags on the display use the same 0.005 per pixel: 10 px up takes 0.5 to 0.55, and the
    // graph's echo moves the knob to frame 55.
    wxMouseEvent motion = mouseEvent(wxEVT_MOTION, display, 5, -5, true, false, false, false);
    send(display, motion);
    wxMouseEvent up = mouseEvent(wxEVT_LEFT_UP, display, 5, -5, false, false, false, false);
    send(display, up);
    EXPECT_EQ(display->GetLabel(), "0.550");
    EXPECT_NEAR(knob->getValue(), 0.55f, kValueTolerance);
    EXPECT_EQ(knob->getFrameOffset(), 55 * kFrameHeight);

    // And the other way: the knob's drag changes the display's text.
    press(true, false);
    // 20 px down lowers 0.55 by 0.1 to 0.45, which reaches the display through the graph's echo.
    move(0, 20, true, false, false);
    release(wxEVT_LEFT_UP, false, false);
    EXPECT_EQ(display->GetLabel(), "0.450");
    EXPECT_EQ(pointer.hides, pointer.shows);
}

} // namespace
