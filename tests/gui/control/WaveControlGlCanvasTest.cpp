/*
 * Drives the waveform control's view with synthetic pointer events and checks what results: edits
 * sent to the graph, pointer hides and shows, capture, crosshairs, warps and the information line.
 * The fixture supplies the product graph, the editor, a shown frame and a view whose pointer
 * position comes from the script. send writes the position into the script before it dispatches
 * the event, so the view reads the same position the event stands for. takeEdits reads the host
 * edits back and checks that each value has its own begin and end. The final test, which does not
 * use the fixture, checks that the rotated view swaps axes against the real pointer.
 */
#include "gui/control/WaveControlGlCanvas.h"

#include "gui/control/WaveControlFixture.h"

#include <gtest/gtest.h>

#include <wx/utils.h>

namespace {

using hxtest::kFirstPointId;

// kGrid is one step of the 8192-step X grid. kMaxX is the last step, 8191/8192, which is the cap
// the control applies to a stored X.
constexpr float kGrid = 1.0f / 8192.0f;
constexpr float kMaxX = 8191.0f / 8192.0f;

// Pointer gestures on the product's view, scripted in model coordinates: the
// period spans x = 72..538, levels 1..0 span y = 7..265.
class WaveControlGlCanvasTest : public hxtest::WaveControlFixture
{
protected:
    // Every test starts with the frame on screen, because the tests rely on capture and warps that
    // act on the shown view.
    WaveControlGlCanvasTest() { showFrame(); }

    void send(wxEventType type, wxPoint position, bool leftDown = false, bool rightDown = false)
    {
        // The view gets the pointer through getMousePosition, and the scripted canvas answers from
        // script.position rather than from the event, so the script is set first.
        script.position = position;
        wxMouseEvent event(type);
        event.SetEventObject(view());
        event.SetLeftDown(leftDown);
        event.SetRightDown(rightDown);
        // ProcessWindowEvent handles the event synchronously, so the checks that follow see the
        // state the handler left.
        view()->ProcessWindowEvent(event);
    }
    void leftDown(wxPoint p) { send(wxEVT_LEFT_DOWN, p, true); }
    void rightDown(wxPoint p) { send(wxEVT_RIGHT_DOWN, p, false, true); }
    // The release is sent at the last scripted position, so the release itself does not move the
    // pointer.
    void leftUp() { send(wxEVT_LEFT_UP, script.position); }
    // Motion marks the left button as down, as during a drag; the hover test uses the same helper.
    void motion(wxPoint p) { send(wxEVT_MOTION, p, true); }
    bool dragging() { return control->m_pointIsClicked; }
};

TEST_F(WaveControlGlCanvasTest, LeftPressOnAPointGrabsItAndReleaseEndsTheDragOnThePoint)
{
    putPoint(0, 3, 0.5f, 0.5f, 1); // pixel (305, 136)
    opcodes.events.clear();
    // Two pixels off in each axis from the point's pixel (305, 136), which is inside the pick
    // radius, so the press grabs point 3 without sending an edit.
    leftDown(wxPoint(307, 138));
    EXPECT_TRUE(dragging());
    EXPECT_EQ(control->m_selectedPointNumber, 3);
    EXPECT_TRUE(opcodes.events.empty());
    EXPECT_TRUE(view()->HasCapture());
    EXPECT_EQ(pointer.hides, 1);
    EXPECT_EQ(control->m_lastMousePosition, wxPoint(307, 138));
    // A second press while held is ignored.
    rightDown(wxPoint(100, 100));
    EXPECT_TRUE(opcodes.events.empty());
    motion(wxPoint(310, 100));
    EXPECT_TRUE(control->m_showCrosshairs);
    info.log.clear();
    leftUp();
    EXPECT_FALSE(dragging());
    EXPECT_FALSE(view()->HasCapture());
    EXPECT_EQ(pointer.shows, 1);
    EXPECT_FALSE(control->m_showCrosshairs);
    EXPECT_EQ(control->m_selectedPointNumber, 3);
    ASSERT_FALSE(script.warps.empty());
    // The final warp lands on the pixel computed from the point's stored X and Y, truncated to
    // int, so the pointer reappears on the point.
    EXPECT_EQ(script.warps.back(), wxPoint(static_cast<int>(control->paramXToGuiX(control->m_pointX[0][3])),
                                           static_cast<int>(control->paramYToGuiY(control->m_pointY[0][3]))));
    // The release reverts the information line; it is the only entry since the clear before
    // leftUp.
    EXPECT_EQ(info.log, std::vector<std::string>{"revert"});
}

TEST_F(WaveControlGlCanvasTest, PressesOnEmptySpaceInsertWithinThePeriodOnly)
{
    // Each row presses once at y = 200. Pixel 100 gives X (100 − 72) / 466 = 28/466. A left press
    // inserts type 1 (0.25) and a right press type 3 (0.75). Rows show that pixel 538 inserts for
    // a right press but not for a left press, and that 71, 539 and 30 do not insert.
    struct Row
    {
        bool right;
        int x;
        bool inserts;
        float graphX;
        float type;
    } const rows[] = {
        {false, 100, true, 28.0f / 466.0f, 0.25f},
        {false, 72, true, 0.0f, 0.25f},
        {false, 71, false, 0.0f, 0.0f},
        {false, 538, false, 0.0f, 0.0f},
        {true, 538, true, 1.0f, 0.75f},
        {true, 72, true, 0.0f, 0.75f},
        {true, 539, false, 0.0f, 0.0f},
        {true, 30, false, 0.0f, 0.0f},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(::testing::Message() << (row.right ? "right " : "left ") << row.x);
        // Freeing wave 0 makes slot 0 the first free slot, so every insert uses ids kFirstPointId
        // to kFirstPointId + 2.
        control->deactivateAllPoints(0);
        opcodes.events.clear();
        // The hide count is reset so each row counts only its own press.
        pointer.hides = 0;
        if (row.right) {
            rightDown(wxPoint(row.x, 200));
        } else {
            leftDown(wxPoint(row.x, 200));
        }
        auto const edits = takeEdits();
        EXPECT_EQ(dragging(), row.inserts);
        EXPECT_EQ(pointer.hides, row.inserts ? 1 : 0);
        if (!row.inserts) {
            EXPECT_TRUE(edits.empty());
            continue;
        }
        ASSERT_EQ(edits.size(), 3u);
        EXPECT_EQ(edits[0], std::make_pair(kFirstPointId, row.graphX));
        // The expected Y uses the control's own conversion of pixel 200, so single-precision
        // rounding is the same on both sides.
        EXPECT_EQ(edits[1], std::make_pair(kFirstPointId + 1, control->guiYToParamY(200)));
        EXPECT_EQ(edits[2], std::make_pair(kFirstPointId + 2, row.type));
        EXPECT_EQ(graphX(0, 0), row.graphX);
        // The graph keeps the X that was sent, while the control caps it at kMaxX. The two differ
        // only for the right press at 538, whose X is 1.0.
        EXPECT_EQ(control->m_pointX[0][0], std::min(row.graphX, kMaxX));
        // Releasing with the same button leaves the control idle for the next row.
        send(row.right ? wxEVT_RIGHT_UP : wxEVT_LEFT_UP, script.position);
        EXPECT_FALSE(dragging());
    }
}

TEST_F(WaveControlGlCanvasTest, RightPressOnAPointStepsItsTypeAndStartsNoDrag)
{
    struct Row
    {
        int type;
        float sent;
    } const rows[] = {{1, 0.5f}, {2, 0.75f}, {3, 0.0f}};
    for (auto const& row : rows) {
        SCOPED_TRACE(row.type);
        putPoint(0, 5, 0.25f, 0.75f, row.type);
        opcodes.events.clear();
        rightDown(
            wxPoint(static_cast<int>(control->paramXToGuiX(0.25f)), static_cast<int>(control->paramYToGuiY(0.75f))));
        auto const edits = takeEdits();
        ASSERT_EQ(edits.size(), 1u);
        // Slot 5's type id is kFirstPointId + 3 × 5 + 2, which is + 17. This is the only edit
        // sent.
        EXPECT_EQ(edits[0], std::make_pair(kFirstPointId + 17, row.sent));
        EXPECT_FALSE(dragging());
        EXPECT_FALSE(view()->HasCapture());
        EXPECT_EQ(control->m_selectedPointNumber, 5);
    }
    // Stepping a type never hid the pointer in any row.
    EXPECT_EQ(pointer.hides, 0);
}

TEST_F(WaveControlGlCanvasTest, DragStepsSendOnlyTheAxesThatMovedXFirst)
{
    putPoint(0, 0, 0.5f, 0.5f, 2);
    leftDown(wxPoint(305, 136));
    opcodes.events.clear();
    // Only the axes that changed are sent, with X before Y. Pixel (600, 300) lies past the period
    // and below the range, so X is clamped to kMaxX and Y to 0. The next row keeps y = 300, so
    // only X is sent, clamped to 0.
    struct Row
    {
        int x;
        int y;
        std::vector<int> ids;
    } const rows[] = {
        {305, 100, {kFirstPointId + 1}},
        {320, 100, {kFirstPointId}},
        {330, 120, {kFirstPointId, kFirstPointId + 1}},
        {600, 300, {kFirstPointId, kFirstPointId + 1}}, // clamped to the period and the range
        {10, 300, {kFirstPointId}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.x << "," << row.y);
        motion(wxPoint(row.x, row.y));
        auto const edits = takeEdits();
        ASSERT_EQ(edits.size(), row.ids.size());
        for (size_t i = 0; i < edits.size(); ++i) {
            EXPECT_EQ(edits[i].first, row.ids[i]);
        }
        // The expected X clamps guiXToParamX into 0..kMaxX. Y needs no clamp here because
        // guiYToParamY clamps on its own.
        float const x = std::max(0.0f, std::min(kMaxX, control->guiXToParamX(row.x)));
        EXPECT_EQ(control->m_pointX[0][0], x);
        EXPECT_EQ(control->m_pointY[0][0], control->guiYToParamY(row.y));
        // The crosshair read-out follows the dragged point's clamped values.
        EXPECT_EQ(control->m_crosshairX, x);
        EXPECT_EQ(control->m_crosshairY, control->guiYToParamY(row.y));
    }
}

TEST_F(WaveControlGlCanvasTest, DraggingPastANeighbourRestsBeforeItThenHopsWithAWarp)
{
    // The neighbour sits at grid step g on pixel p; the dragged point starts on
    // the other side.
    struct Row
    {
        char const* name;
        float neighbourX;
        float startX;
        int pointerX;
        float expectedX;
        bool warp;
        int warpX;
    } const rows[] = {
        {"right, just past", 0.5f, 0.25f, 306, 4095 * kGrid, false, 0},
        {"right, 50 past", 0.5f, 0.25f, 355, 4095 * kGrid, false, 0},
        {"right, 51 past", 0.5f, 0.25f, 356, 4097 * kGrid, true, 275},
        {"right, neighbour on the last step", kMaxX, 0.25f, 600, 8190 * kGrid, false, 0},
        {"left, just past", 0.5f, 0.75f, 304, 4097 * kGrid, false, 0},
        {"left, 50 past", 0.5f, 0.75f, 255, 4097 * kGrid, false, 0},
        {"left, 51 past", 0.5f, 0.75f, 254, 4095 * kGrid, true, 335},
        {"left, neighbour on step 0", 0.0f, 0.75f, 10, 1 * kGrid, false, 0},
    };
    // A neighbour at 0.5 is grid step 4096 on pixel 305. Up to 50 pixels past it, the dragged
    // point rests one step short (4095 or 4097). At 51 past, it hops one step beyond and the
    // pointer is warped to the pixel in warpX. A neighbour on the last step or on step 0 leaves
    // nothing beyond it, so no hop happens.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Freeing wave 0 first leaves only the two points of the row active.
        control->deactivateAllPoints(0);
        putPoint(0, 1, row.neighbourX, 0.9f, 3);
        putPoint(0, 0, row.startX, 0.5f, 1);
        leftDown(wxPoint(static_cast<int>(control->paramXToGuiX(row.startX)), 136));
        ASSERT_TRUE(dragging());
        script.warps.clear();
        opcodes.events.clear();
        motion(wxPoint(row.pointerX, 136));
        auto const edits = takeEdits();
        ASSERT_EQ(edits.size(), 1u);
        // Exactly one edit, and it is for X, because the pointer stays on row 136.
        EXPECT_EQ(edits[0], std::make_pair(kFirstPointId, row.expectedX));
        if (row.warp) {
            ASSERT_EQ(script.warps.size(), 1u);
            EXPECT_EQ(script.warps[0], wxPoint(row.warpX, 136));
            // The warp's own motion leaves the point one step beyond the
            // neighbour, now on its other side.
            motion(script.position);
            // Processing the motion that the warp produced keeps the point on the far side of the
            // neighbour, at the same step.
            EXPECT_EQ(control->m_pointX[0][0], row.expectedX);
        } else {
            EXPECT_TRUE(script.warps.empty());
        }
        leftUp();
        EXPECT_FALSE(dragging());
    }
}

TEST_F(WaveControlGlCanvasTest, ReleasingOneOfTwoButtonsKeepsTheDrag)
{
    putPoint(0, 0, 0.5f, 0.5f, 1);
    leftDown(wxPoint(305, 136));
    // This left-up is sent with the right button still marked as down, so the drag and the capture
    // stay.
    send(wxEVT_LEFT_UP, wxPoint(305, 136), false, true);
    EXPECT_TRUE(dragging());
    EXPECT_TRUE(view()->HasCapture());
    send(wxEVT_RIGHT_UP, wxPoint(305, 136), true, false);
    EXPECT_TRUE(dragging());
    // The drag ends only on a release with no button down, and the pointer is shown once for each
    // hide.
    send(wxEVT_RIGHT_UP, wxPoint(305, 136), false, false);
    EXPECT_FALSE(dragging());
    EXPECT_EQ(pointer.hides, pointer.shows);
}

TEST_F(WaveControlGlCanvasTest, LostCaptureAndReleaseMouseEndTheDrag)
{
    putPoint(0, 0, 0.5f, 0.5f, 1);
    leftDown(wxPoint(305, 136));
    wxMouseCaptureLostEvent lost(view()->GetId());
    lost.SetEventObject(view());
    // A lost capture ends the drag just as a release does.
    view()->ProcessWindowEvent(lost);
    EXPECT_FALSE(dragging());
    leftDown(wxPoint(305, 136));
    view()->releaseMouse();
    EXPECT_FALSE(dragging());
    // A second releaseMouse with no drag running changes neither count, so each count stays at one
    // per press.
    view()->releaseMouse();
    EXPECT_EQ(pointer.hides, 2);
    EXPECT_EQ(pointer.shows, 2);
}

TEST_F(WaveControlGlCanvasTest, HoverMarksThePointAndLeavingClearsItButNotADrag)
{
    putPoint(0, 2, 0.5f, 0.5f, 1);
    // Pixel 303 is two pixels left of the point on pixel 305, so hovering marks slot 2. Pixel 400
    // is far from it and clears the mark.
    motion(wxPoint(303, 136));
    EXPECT_EQ(control->m_selectedPointNumber, 2);
    motion(wxPoint(400, 136));
    EXPECT_EQ(control->m_selectedPointNumber, -1);
    // Three pixels below the point, so the hover is near it again; the leave that follows leaves
    // no point marked.
    motion(wxPoint(305, 139));
    send(wxEVT_LEAVE_WINDOW, wxPoint(305, 139));
    EXPECT_EQ(control->m_selectedPointNumber, -1);
    leftDown(wxPoint(305, 136));
    // Leaving the window during a drag keeps both the drag and the selected point.
    send(wxEVT_LEAVE_WINDOW, wxPoint(-5, 136));
    EXPECT_TRUE(dragging());
    EXPECT_EQ(control->m_selectedPointNumber, 2);
}

TEST_F(WaveControlGlCanvasTest, PressOnAFullWaveShowsTheMessageAndStaysIdle)
{
    for (int p = 0; p < 20; ++p) {
        putPoint(0, p, 0.01f * p, 0.1f, 1);
    }
    // The twenty points lie on pixels x 72..160 and y about 239, so (400, 100) is empty space and
    // the press asks for an insert, which is refused.
    leftDown(wxPoint(400, 100));
    EXPECT_FALSE(dragging());
    EXPECT_FALSE(view()->HasCapture());
    EXPECT_EQ(pointer.hides, 0);
    EXPECT_EQ(info.log.back(), "set:Cannot create a new point as the maximum number of points is reached.");
}

// Closing the editor mid-drag leaves the host no open edit: every value of a
// drag is a complete edit of its own, so the last thing the host heard about
// the dragged point is an end-edit, and a press with no motion sent nothing.
TEST_F(WaveControlGlCanvasTest, DestroyingTheViewDuringADragLeavesNoEditOpen)
{
    // Slot 2's X id is kFirstPointId + 6 and its Y id is the next one.
    int const x = kFirstPointId + 3 * 2;
    int const y = x + 1;
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved);
        // The first pass starts with the fixture's view; this call makes sure a view exists at the
        // start of the second pass, after the first pass hid it.
        control->ShowOpenGL(true);
        putPoint(0, 2, 0.5f, 0.5f, 1);
        opcodes.events.clear();
        leftDown(wxPoint(305, 136));
        ASSERT_TRUE(dragging());
        if (moved) {
            // Moving to (320, 120) changes both axes, so the host gets two complete edits and the
            // last end-edit is for Y.
            motion(wxPoint(320, 120));
        }
        // Hiding the view destroys it while the point is still held.
        control->ShowOpenGL(false);
        EXPECT_FALSE(dragging());
        if (!moved) {
            EXPECT_TRUE(opcodes.events.empty());
            continue;
        }
        ASSERT_FALSE(opcodes.events.empty());
        EXPECT_EQ(opcodes.events.back().opcode, hx::kEventOpcode_EndEdit);
        EXPECT_EQ(opcodes.events.back().index, y);
        std::vector<std::pair<int, float>> const edits = takeEdits(); // each framed by its begin and end
        ASSERT_EQ(edits.size(), 2u);
        EXPECT_EQ(edits[0].first, x);
        EXPECT_EQ(edits[1].first, y);
    }
}

TEST_F(WaveControlGlCanvasTest, DestroyingTheViewDuringADragEndsIt)
{
    putPoint(0, 0, 0.5f, 0.5f, 1);
    leftDown(wxPoint(305, 136));
    motion(wxPoint(320, 120));
    ASSERT_TRUE(view()->HasCapture());
    info.log.clear();
    control->ShowOpenGL(false);
    EXPECT_FALSE(dragging());
    EXPECT_FALSE(control->m_showCrosshairs);
    // No window is left holding the capture once the view is gone.
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_EQ(pointer.hides, 1);
    EXPECT_EQ(pointer.shows, 1);
    // hiddenCount being 0 shows the single hide has been matched by a show.
    EXPECT_EQ(pointer.hiddenCount(), 0);
    EXPECT_EQ(info.log, std::vector<std::string>{"revert"});
    // A new view starts idle and takes presses again.
    control->ShowOpenGL(true);
    // The earlier motion moved the point to (320, 120), so a press there grabs it again.
    leftDown(wxPoint(320, 120));
    EXPECT_TRUE(dragging());
    leftUp();
}

// The editor leaving the host's window lets go of a held point where it is:
// no warp, no edit (each move was a whole edit), the pointer shown; in
// windows the host destroyed, without touching them (the capture went with
// them, the read-out with the information line).
TEST_F(WaveControlGlCanvasTest, EndingTheGesturesLetsGoOfAHeldPointWhereItIs)
{
    for (bool windowsGone : {false, true}) {
        SCOPED_TRACE(windowsGone);
        putPoint(0, 0, 0.5f, 0.5f, 1);
        leftDown(wxPoint(305, 136));
        motion(wxPoint(320, 120));
        ASSERT_TRUE(dragging());
        script.warps.clear();
        opcodes.events.clear();
        info.log.clear();
        if (windowsGone) {
            // With the windows gone, endGesture(true) stops the drag without releasing the capture
            // or writing to the information line.
            control->endGesture(true);
            EXPECT_TRUE(view()->HasCapture());
            // The test releases the capture itself, so the next pass does not start with a
            // captured view.
            view()->ReleaseMouse();
            EXPECT_TRUE(info.log.empty());
        } else {
            // With the windows still present, the editor's endGestures releases the capture and
            // reverts the information line.
            editor->endGestures();
            EXPECT_FALSE(view()->HasCapture());
            EXPECT_EQ(info.log, std::vector<std::string>{"revert"});
        }
        EXPECT_FALSE(dragging());
        EXPECT_FALSE(control->m_showCrosshairs);
        EXPECT_TRUE(script.warps.empty());
        EXPECT_TRUE(opcodes.events.empty());
        EXPECT_EQ(pointer.hiddenCount(), 0);
        // The next press grabs a point again.
        leftDown(wxPoint(320, 120));
        EXPECT_TRUE(dragging());
        leftUp();
        // Hides and shows add up over both passes, and they match after each one.
        EXPECT_EQ(pointer.hides, pointer.shows);
    }
}

// The rotated form swaps the axes of the real pointer: a warp to model (x, y)
// puts the pointer on window pixel (y, x), and reading it back gives (x, y).
class WaveControlRotatedPointerTest : public ::testing::Test
{
};

TEST_F(WaveControlRotatedPointerTest, WarpAndReadBackSwapTheAxes)
{
    hx::Globals globals;
    hxtest::RecordingInfoLabel info;
    globals.setInfoLabelListener(&info);
    hx::AudioEditor editor(&globals);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "rotated", wxPoint(0, 0), wxSize(400, 700));
    auto* control =
        new hx::WaveControl(&globals, &editor, frame, kFirstPointId, 20, 24, 610, 272, false, 0.0f, 1.0f, true, false);
    frame->Show();
    ASSERT_TRUE(hxtest::pumpUntil([&] { return control->getGlCanvas()->IsShownOnScreen(); }));
    hx::WaveControlGlCanvas* view = control->getGlCanvas();
    view->warpPointer(300, 100);
    // The test pumps events until the read-back matches, because the moved pointer is observed
    // through the toolkit.
    ASSERT_TRUE(hxtest::pumpUntil([&] { return view->getMousePosition() == wxPoint(300, 100); }));
    // In window pixels the same pointer is at (100, 300), which is the model position with the
    // axes swapped.
    EXPECT_EQ(view->ScreenToClient(wxGetMousePosition()), wxPoint(100, 300));
    delete control;
    frame->Destroy();
    hxtest::pump();
}

} // namespace
