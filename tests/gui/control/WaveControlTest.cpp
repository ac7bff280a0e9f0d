/*
 * Checks the waveform control's model side without pointer events: conversions between values,
 * pixels and the 8192-step grid; type codes; zoom margins; how setValue stores values and when it
 * repaints; nearest-point and neighbour search; inserting points; and creating the view. Values
 * reach the control either through putPoint, which the graph mirrors into the control, or directly
 * through setValue. The fixture's CountingWaveControl counts repaints, and takeEdits reads back
 * the edits an insert sends.
 */
#include "gui/control/WaveControl.h"

#include "gui/control/WaveControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using hxtest::kFirstPointId;

class WaveControlTest : public hxtest::WaveControlFixture
{
};

// Stored X is capped at the last of 8192 grid steps.
constexpr float kMaxX = 8191.0f / 8192.0f;
float const kNaN = std::numeric_limits<float>::quiet_NaN();
// A value near the float maximum, used to check that conversions saturate.
float const kHuge = 3.0e38f;

TEST_F(WaveControlTest, ConversionsFollowTheMarginsAndTheGrid)
{
    // W = 610, H = 272, mx = 72, my = 7: a period of 466 pixels, a level range
    // of 258. The expectations use the same single-precision operations.
    EXPECT_EQ(control->getRealSize(), wxSize(272, 610));
    // Each row gives guiX = 466·in + 72, guiY = 258·(1 − in) + 7 and grid = trunc(8192·in). For
    // 0.5 that is pixel (305, 136) and step 4096. For −0.25 the step is −2048, so nothing is
    // clamped going this way.
    struct Row
    {
        float in;
        float guiX;
        float guiY;
        int grid;
    } const rows[] = {
        {0.0f, 72.0f, 265.0f, 0},
        {1.0f, 538.0f, 7.0f, 8192},
        {0.5f, 305.0f, 136.0f, 4096},
        {kMaxX, 466.0f * kMaxX + 72.0f, 258.0f * (1.0f - kMaxX) + 7.0f, 8191},
        {0.3f, 466.0f * 0.3f + 72.0f, 258.0f * (1.0f - 0.3f) + 7.0f, static_cast<int>(8192.0f * 0.3f)},
        {-0.25f, 466.0f * -0.25f + 72.0f, 258.0f * 1.25f + 7.0f, -2048},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(control->paramXToGuiX(row.in), row.guiX);
        EXPECT_EQ(control->paramYToGuiY(row.in), row.guiY);
        EXPECT_EQ(control->paramXToWaveX(row.in), row.grid);
    }
    // Step 8191 maps back to exactly kMaxX, and step 1 to one grid step.
    EXPECT_EQ(control->waveXToParamX(8191), kMaxX);
    EXPECT_EQ(control->waveXToParamX(1), 1.0f / 8192.0f);
    // Back from pixels: X is not clamped, Y is.
    struct Back
    {
        int pixel;
        float x;
        float y;
    } const back[] = {
        {72, 0.0f, -65.0f / 258.0f + 1.0f}, {538, 1.0f, 0.0f},
        {0, -72.0f / 466.0f, 1.0f},         {7, -65.0f / 466.0f, 1.0f},
        {265, 193.0f / 466.0f, 0.0f},       {136, 64.0f / 466.0f, 0.5f},
        {300, 228.0f / 466.0f, 0.0f},
    };
    for (auto const& row : back) {
        SCOPED_TRACE(row.pixel);
        EXPECT_EQ(control->guiXToParamX(row.pixel), row.x);
        EXPECT_EQ(control->guiYToParamY(row.pixel), row.y);
    }
}

TEST_F(WaveControlTest, TypeCodesAndSaturatingConversions)
{
    struct Row
    {
        float type;
        int code;
    } const rows[] = {{0.0f, 0},
                      {0.2f, 0},
                      {0.25f, 1},
                      {0.5f, 2},
                      {0.75f, 3},
                      {1.0f, 3},
                      {1.25f, 3},
                      {kHuge, 3},
                      {kNaN, 0},
                      {-0.25f, -1},
                      {-kHuge, std::numeric_limits<int>::min()}};
    // The code is the type value in steps of 0.25: 0.2 gives 0, 0.25 gives 1. It saturates at 3
    // above 0.75, NaN gives 0, and there is no floor below zero, so −0.25 gives −1 and −huge gives
    // the smallest int.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(control->paramTypeToWaveType(row.type), row.code);
    }
    EXPECT_EQ(control->waveTypeToParamType(3), 0.75f);
    // X conversion to the grid also saturates: NaN gives 0 and ±huge give the int limits.
    EXPECT_EQ(control->paramXToWaveX(kNaN), 0);
    EXPECT_EQ(control->paramXToWaveX(kHuge), std::numeric_limits<int>::max());
    EXPECT_EQ(control->paramXToWaveX(-kHuge), std::numeric_limits<int>::min());
}

TEST_F(WaveControlTest, ZoomCyclesThroughTheMargins)
{
    // Starting from the product margin of 72, the first zoom gives 0, and after that the margin
    // cycles 203, 144, 72, 0, with one repaint each time.
    int const expected[] = {0, 203, 144, 72, 0};
    for (int margin : expected) {
        int const before = control->repaints;
        control->zoomWidth();
        EXPECT_EQ(control->m_marginX, margin);
        EXPECT_EQ(control->repaints, before + 1);
    }
    // A margin outside the cycle leads to 144 on the next zoom.
    control->m_marginX = 5;
    control->zoomWidth();
    EXPECT_EQ(control->m_marginX, 144);
}

TEST_F(WaveControlTest, SetValueStoresCapsAndRepaintsOnlyTheVisibleWaveOnChange)
{
    struct Row
    {
        int id;
        float value;
        float* stored;
        float expected;
        bool repaint;
    } const rows[] = {
        {kFirstPointId, 0.25f, &control->m_pointX[0][0], 0.25f, true},
        {kFirstPointId, 0.25f, &control->m_pointX[0][0], 0.25f, false},
        {kFirstPointId, 1.0f, &control->m_pointX[0][0], kMaxX, true},
        {kFirstPointId, -3.0f, &control->m_pointX[0][0], -3.0f, true},
        {kFirstPointId + 4, 1.0f, &control->m_pointY[0][1], 1.0f, true},
        {kFirstPointId + 5, 1.5f, &control->m_pointType[0][1], 1.5f, true},
        {kFirstPointId + 60 * 9 + 3 * 19 + 2, 0.5f, &control->m_pointType[9][19], 0.5f, false},
        {kFirstPointId + 60 * 3, 1.0f, &control->m_pointX[3][0], kMaxX, false},
    };
    // An id is split into wave (offset / 60), slot and axis (offset % 3). Repeating the same value
    // does not repaint, and a change repaints only on the visible wave 0, so rows for waves 9 and
    // 3 store without repainting. Only X is capped at kMaxX; −3, a Y of 1.0 and a type of 1.5 are
    // stored as given.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.id);
        int const before = control->repaints;
        control->setValue(row.id, row.value);
        EXPECT_EQ(*row.stored, row.expected);
        EXPECT_EQ(control->repaints, before + (row.repaint ? 1 : 0));
    }
    // A NaN always counts as a change; ids outside the 600 change nothing.
    control->setValue(kFirstPointId + 1, kNaN);
    // The count starts after the first NaN, so the check covers only the second NaN, which counts
    // as a change because NaN compares unequal to itself.
    int const before = control->repaints;
    control->setValue(kFirstPointId + 1, kNaN);
    EXPECT_EQ(control->repaints, before + 1);
    control->setValue(kFirstPointId - 1, 0.7f);
    // Ten waves of 60 ids each make 600, so + 600 is the first id past the end.
    control->setValue(kFirstPointId + 600, 0.7f);
    EXPECT_EQ(control->repaints, before + 1);
}

TEST_F(WaveControlTest, HostValueOneIsKeptByTheGraphAndCappedInTheControl)
{
    graph.setParameter(kFirstPointId, 1.0f);
    // The graph keeps the host's 1.0, while the control's copy is capped one grid step lower.
    EXPECT_EQ(graphX(0, 0), 1.0f);
    EXPECT_EQ(control->m_pointX[0][0], kMaxX);
}

TEST_F(WaveControlTest, ValuesFromAnotherThreadRepaintOnlyOnTheToolkitThread)
{
    int const before = control->repaints;
    std::thread host([&] { control->setValue(kFirstPointId, 0.4f); });
    host.join();
    EXPECT_EQ(control->m_pointX[0][0], 0.4f);
    // The value written from another thread is stored at once, but the repaint waits.
    EXPECT_EQ(control->repaints, before);
    control->repaintIfRequested();
    EXPECT_EQ(control->repaints, before + 1);
    // repaintIfRequested repaints once and clears the request, so a second call does nothing.
    control->repaintIfRequested();
    EXPECT_EQ(control->repaints, before + 1);
}

TEST_F(WaveControlTest, VisibleWaveOutsideTheTenIsIgnored)
{
    struct Row
    {
        int wave;
        int visible;
        bool repaint;
    } const rows[] = {{3, 3, true}, {3, 3, false}, {-1, 3, false}, {10, 3, false}, {1 << 30, 3, false}, {9, 9, true}};
    // Only waves 0..9 are taken. Choosing the wave that is already visible does not repaint, and
    // −1, 10 and 1 << 30 leave wave 3 visible without a repaint.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.wave);
        int const before = control->repaints;
        control->setVisibleWave(row.wave);
        EXPECT_EQ(control->m_visibleWaveNumber, row.visible);
        EXPECT_EQ(control->repaints, before + (row.repaint ? 1 : 0));
    }
    control->pluginBypassed(true);
    EXPECT_TRUE(control->m_pluginBypassed);
}

TEST_F(WaveControlTest, NearestPointWithinFivePixelsLowerSlotOnTies)
{
    // A point at X 0.5, Y 0.5 lies on pixel (305, 136).
    putPoint(0, 4, 0.5f, 0.5f, 1);
    struct Row
    {
        int dx;
        int dy;
        int expected;
    } const rows[] = {{0, 0, 4}, {5, 0, 4},   {0, -5, 4}, {6, 0, -1}, {3, 4, 4},
                      {4, 4, 4}, {-4, -4, 4}, {5, 3, 4},  {5, 4, -1}, {0, 6, -1}};
    // Squared distances up to 34, as at (5, 3), pick point 4; 36 at (6, 0) and 41 at (5, 4) do
    // not, so no point is returned.
    for (auto const& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.dx << "," << row.dy);
        EXPECT_EQ(control->getNearestPoint(0, 305 + row.dx, 136 + row.dy), row.expected);
    }
    // Another point two pixels further right: equal distance from 306 keeps
    // the lower slot; a free slot is never found.
    putPoint(0, 2, 0.5f + 2.0f / 466.0f, 0.5f, 3);
    // Point 2 lies about two pixels right of point 4, so pixel 306 is equally far from both and
    // the lower slot, 2, wins. From 308 point 2 is closer, and from 304 point 4 is.
    EXPECT_EQ(control->getNearestPoint(0, 306, 136), 2);
    EXPECT_EQ(control->getNearestPoint(0, 308, 136), 2);
    EXPECT_EQ(control->getNearestPoint(0, 304, 136), 4);
    // Type 0 frees slot 2, so it is skipped even though it is on the same pixel as slot 4.
    putPoint(0, 2, 0.5f, 0.5f, 0);
    EXPECT_EQ(control->getNearestPoint(0, 305, 136), 4);
    EXPECT_EQ(control->getNearestPoint(1, 305, 136), -1);
}

TEST_F(WaveControlTest, NearestPointSurvivesHugeAndNaNValues)
{
    putPoint(0, 0, kHuge, -kHuge, 1);
    putPoint(0, 1, kNaN, kNaN, 1);
    putPoint(0, 2, -kHuge, kHuge, 1);
    // The NaN point sits at pixel (0, 0) after the saturating conversion.
    EXPECT_EQ(control->getNearestPoint(0, 0, 0), 1);
    // Query pixels at the int extremes match none of the points, even those whose pixels
    // saturated.
    EXPECT_EQ(control->getNearestPoint(0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), -1);
    EXPECT_EQ(control->getNearestPoint(0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()), -1);
}

TEST_F(WaveControlTest, InsertSendsXYTypeAsThreeEditsIntoTheFirstFreeSlot)
{
    putPoint(0, 0, 0.1f, 0.5f, 1);
    putPoint(0, 1, 0.2f, 0.5f, 2);
    opcodes.events.clear();
    // Slots 0 and 1 are taken, so slot 2 receives the point: ids + 6, + 7 and + 8. Pixel 300 is
    // below the range, so Y clamps to 0, and type 3 is sent as 0.75. The insert leaves slot 2
    // held.
    control->insertWavePoint(0, 100, 300, 3);
    float const x = static_cast<float>(100 - 72) / 466.0f;
    auto const edits = takeEdits();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0], std::make_pair(kFirstPointId + 6, x));
    EXPECT_EQ(edits[1], std::make_pair(kFirstPointId + 7, 0.0f));
    EXPECT_EQ(edits[2], std::make_pair(kFirstPointId + 8, 0.75f));
    EXPECT_TRUE(control->m_pointIsClicked);
    EXPECT_EQ(control->m_selectedPointNumber, 2);
    EXPECT_EQ(control->m_pointX[0][2], x);
    EXPECT_EQ(graphType(0, 2), 0.75f);
}

TEST_F(WaveControlTest, InsertIntoAFullWaveIsRefusedWithAMessage)
{
    for (int p = 0; p < 20; ++p) {
        putPoint(2, p, 0.04f * p, 0.5f, 1 + p % 3);
    }
    opcodes.events.clear();
    // Types 1..3 make all twenty slots of wave 2 active, so the insert sends nothing and starts no
    // drag.
    control->insertWavePoint(2, 300, 100, 1);
    EXPECT_TRUE(opcodes.events.empty());
    EXPECT_FALSE(control->m_pointIsClicked);
    ASSERT_EQ(info.log.size(), 1u);
    EXPECT_EQ(info.log[0], "set:Cannot create a new point as the maximum number of points is reached.");
}

TEST_F(WaveControlTest, NeighboursAreTheClosestActivePointsOnEachSide)
{
    putPoint(0, 0, 0.5f, 0.5f, 1);
    putPoint(0, 1, 0.3f, 0.5f, 1);
    putPoint(0, 2, 0.4f, 0.5f, 3);
    putPoint(0, 3, 0.45f, 0.5f, 0); // free: never a neighbour
    putPoint(0, 4, 0.5f, 0.9f, 2);  // same X: neither side
    putPoint(0, 5, 0.7f, 0.5f, 1);
    putPoint(0, 6, 0.7f, 0.1f, 1); // ties: the lower slot wins
    putPoint(0, 7, 0.9f, 0.5f, 1);
    struct Row
    {
        int point;
        int left;
        int right;
    } const rows[] = {{0, 2, 5}, {1, -1, 2}, {2, 1, 0}, {5, 0, 7}, {6, 0, 7}, {7, 5, -1}, {4, 2, 5}};
    // Neighbours are the active points with the nearest strictly smaller and strictly larger X.
    // Slots 5 and 6 tie at 0.7 and slots 0 and 4 tie at 0.5, and in each tie the lower slot wins.
    // So slot 0's neighbours are 2 and 5, and slots 5 and 6 both have 0 on the left and 7 on the
    // right.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.point);
        EXPECT_EQ(control->getLeftPointNumber(0, row.point), row.left);
        EXPECT_EQ(control->getRightPointNumber(0, row.point), row.right);
    }
}

TEST_F(WaveControlTest, ShowAndHideTheViewMakeAtMostOne)
{
    // The fixture's constructor already made one view, and showing it again makes no second one.
    EXPECT_EQ(factory.created, 1);
    control->ShowOpenGL(true);
    control->ShowOpenGL(true);
    EXPECT_EQ(factory.created, 1);
    control->ShowOpenGL(false);
    EXPECT_EQ(view(), nullptr);
    control->ShowOpenGL(false);
    // Hiding a second time, refreshing and moving are all called while no view exists.
    control->RefreshOpenGL();
    control->MoveOpenGL(wxPoint(3, 3));
    control->ShowOpenGL(true);
    EXPECT_EQ(factory.created, 2);
    ASSERT_NE(view(), nullptr);
    // The new rotated view has the control's 610 × 272 with the axes swapped.
    EXPECT_EQ(view()->GetSize(), wxSize(272, 610));
}

} // namespace
