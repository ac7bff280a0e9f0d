#include "gui/control/WaveControlGlCanvas.h"

#include "gui/control/WaveControlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr float kMaxX = 8191.0f / 8192.0f;
constexpr int kSamples = 8192;

// Pixels read back from the product's rotated view (272 x 610 window pixels):
// a model point (x, y) lands on window pixel (y, x). Lines land within one
// pixel of their coordinate, so every check searches a 3 x 3 neighbourhood.
// Colour tolerances: 2 per channel for opaque lines drawn without smoothing;
// 40 for the cloud of translucent sample points (alpha 64, about 17 points
// per pixel: the blend reaches the trace colour to within a few steps, smooth
// point coverage adds the rest) and for smoothed lines.
class WaveControlDrawingTest : public hxtest::WaveControlFixture, public ::testing::WithParamInterface<char const*>
{
protected:
    WaveControlDrawingTest()
        : signal(kSamples)
    {
        // First half of the period at +0.6, second at -0.3: the trace lies
        // at y = 136 - 129 v, on 58.6 and 174.7, clear of the grid's lines.
        for (int i = 0; i < kSamples; ++i) {
            signal[i] = i < kSamples / 2 ? 0.6f : -0.3f;
        }
        for (int w = 0; w < 10; ++w) {
            control->setSignal(w, signal.data(), kSamples);
        }
        script.vendor = GetParam();
        showFrame();
        view()->setReadBackEnabled(true);
    }

    void paint()
    {
        int const before = view()->getPaintCount();
        view()->Refresh();
        view()->Update();
        EXPECT_TRUE(hxtest::pumpUntil([&] { return view()->getPaintCount() > before; }));
    }

    // Whether a window pixel within one of (x, y) has the colour within tol.
    bool near(int x, int y, wxColour colour, int tol)
    {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                wxColour const c = view()->getReadBackPixel(x + dx, y + dy);
                if (std::abs(c.Red() - colour.Red()) <= tol && std::abs(c.Green() - colour.Green()) <= tol &&
                    std::abs(c.Blue() - colour.Blue()) <= tol) {
                    return true;
                }
            }
        }
        return false;
    }
    // The same for a model point of the rotated view.
    bool nearModel(int x, int y, wxColour colour, int tol) { return near(y, x, colour, tol); }

    std::vector<float> signal;
};

wxColour const kWhite(255, 255, 255);
wxColour const kTrace(100, 122, 155);
wxColour const kTraceBypassed(173, 173, 173);
wxColour const kContinuation(210, 210, 210);

TEST_P(WaveControlDrawingTest, GridLinesOfTheRotatedView)
{
    paint();
    struct Row
    {
        char const* name;
        int x;
        int y;
        wxColour colour;
    } const rows[] = {
        {"period start", 72, 30, wxColour(120, 120, 120)},
        {"period end", 538, 30, wxColour(120, 120, 120)},
        {"quarter of the period", 72 + 116, 30, wxColour(205, 205, 205)}, // 72 + 466 / 4 = 188.5
        {"sixteenth", 72 + 29, 30, wxColour(236, 236, 236)},              // 72 + 29.125
        {"sixty-fourth", 79, 30, wxColour(248, 248, 248)},                // 72 + 7.28
        {"level 1", 300, 7, wxColour(205, 205, 205)},
        {"level 0.5", 300, 136, wxColour(205, 205, 205)},
        {"level 0", 300, 265, wxColour(205, 205, 205)},
        {"level 0.75", 300, 71, wxColour(236, 236, 236)}, // 7 + 64.5
        {"level 0.95", 300, 19, wxColour(248, 248, 248)}, // 7 + 12.9
        {"outside the period the levels go on", 20, 136, wxColour(205, 205, 205)},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(nearModel(row.x, row.y, row.colour, 2));
    }
    // Time lines stop at the level range; between lines the field is white.
    EXPECT_FALSE(nearModel(188, 2, wxColour(205, 205, 205), 2));
    EXPECT_TRUE(nearModel(300, 100, kWhite, 0));
}

TEST_P(WaveControlDrawingTest, TraceAndItsContinuationInTheMargins)
{
    paint();
    // In the period: the trace colour on the level of each half.
    EXPECT_TRUE(nearModel(150, 59, kTrace, 40));
    EXPECT_TRUE(nearModel(450, 175, kTrace, 40));
    EXPECT_FALSE(nearModel(150, 175, kTrace, 40));
    // Beyond the right border the next period begins (+0.6); before the left
    // border the previous one ends (-0.3).
    EXPECT_TRUE(nearModel(570, 59, kContinuation, 6));
    EXPECT_TRUE(nearModel(40, 175, kContinuation, 6));
    EXPECT_FALSE(nearModel(40, 59, kContinuation, 6));
    EXPECT_FALSE(nearModel(570, 175, kContinuation, 6));
    control->pluginBypassed(true);
    paint();
    EXPECT_TRUE(nearModel(150, 59, kTraceBypassed, 40));
    EXPECT_FALSE(nearModel(150, 59, kTrace, 40));
}

TEST_P(WaveControlDrawingTest, MarkersByTypeWithBracketsOnTheSelectedPoint)
{
    // Type 3 at X 0.25, Y 0.2: a 6-pixel point on (188.5, 213.4).
    putPoint(0, 0, 0.25f, 0.2f, 3);
    // Type 1 at X 0.75, Y 0.9: a ring of radius 2.5 around (421.5, 32.8).
    putPoint(0, 1, 0.75f, 0.9f, 1);
    // Type 2 at X 0.6, Y 0.5: around (351.6, 136).
    putPoint(0, 2, 0.6f, 0.5f, 2);
    control->m_selectedPointNumber = 0;
    paint();
    EXPECT_TRUE(nearModel(188, 213, wxColour(128, 0, 0), 2));
    EXPECT_TRUE(nearModel(424, 33, wxColour(209, 123, 123), 40));
    EXPECT_TRUE(nearModel(419, 33, wxColour(209, 123, 123), 40));
    EXPECT_TRUE(nearModel(354, 136, wxColour(156, 44, 44), 40));
    // Hovered: bracket corners 7 pixels out, (181.5, 206.4) and (195.5, 220.4).
    EXPECT_TRUE(nearModel(181, 206, wxColour(100, 0, 0), 40));
    EXPECT_TRUE(nearModel(195, 220, wxColour(100, 0, 0), 40));
    // Held: 6 pixels out (one pixel in from the hovered brackets, within the
    // tolerance of these checks).
    control->m_pointIsClicked = true;
    paint();
    EXPECT_TRUE(nearModel(182, 207, wxColour(100, 0, 0), 40));
    EXPECT_TRUE(nearModel(194, 219, wxColour(100, 0, 0), 40));
    control->m_pointIsClicked = false;
    // Points of other slots get no brackets.
    EXPECT_FALSE(nearModel(414, 26, wxColour(100, 0, 0), 40));
    // Bypassed: markers grey, brackets keep their colour.
    control->pluginBypassed(true);
    paint();
    EXPECT_TRUE(nearModel(188, 213, wxColour(124, 124, 124), 2));
    EXPECT_FALSE(nearModel(188, 213, wxColour(128, 0, 0), 20));
    EXPECT_TRUE(nearModel(424, 33, wxColour(190, 190, 190), 40));
    EXPECT_TRUE(nearModel(181, 206, wxColour(100, 0, 0), 40));
}

TEST_P(WaveControlDrawingTest, WithoutMarginsThePeriodFillsTheView)
{
    control->zoomWidth(); // 72 -> 0
    ASSERT_EQ(control->m_marginX, 0);
    paint();
    EXPECT_FALSE(nearModel(72, 30, wxColour(120, 120, 120), 2));
    EXPECT_TRUE(nearModel(152, 30, wxColour(205, 205, 205), 2)); // 610 / 4 = 152.5
    EXPECT_TRUE(nearModel(20, 59, kTrace, 40));
    EXPECT_TRUE(nearModel(590, 175, kTrace, 40));
}

TEST_P(WaveControlDrawingTest, CrosshairAndReadOutDuringADrag)
{
    control->m_showCrosshairs = true;
    control->m_crosshairX = 0.5f;
    control->m_crosshairY = 0.25f;
    info.log.clear();
    paint();
    // Lines through (305, 200.5) across the whole view.
    EXPECT_TRUE(nearModel(305, 240, wxColour(230, 200, 200), 2));
    EXPECT_TRUE(nearModel(10, 200, wxColour(230, 200, 200), 2));
    ASSERT_FALSE(info.log.empty());
    EXPECT_EQ(info.log.back(), "temp:Position: 4096\nPan: 50R");
    // Frames that show the same read-out leave the information line alone:
    // a text set from every frame would ask for the next frame, without end.
    std::size_t const shown = info.log.size();
    paint();
    paint();
    EXPECT_EQ(info.log.size(), shown);
    control->m_crosshairY = 0.75f;
    paint();
    ASSERT_EQ(info.log.size(), shown + 1);
    EXPECT_EQ(info.log.back(), "temp:Position: 4096\nPan: 50L");
}

TEST_P(WaveControlDrawingTest, LineSmoothingFollowsTheVendor)
{
    paint();
    std::string lower = GetParam();
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(view()->m_canGlLineSmooth, lower.find("nvidia") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Vendors, WaveControlDrawingTest,
                         ::testing::Values("Mesa/X.org", "NVIDIA Corporation", "nViDiA"));

// The view draws its grid and its cloud of sample points in batches; one
// primitive per begin/end pair, as drawn here, must give the same pixels.
class WaveControlBatchedDrawingTest : public hxtest::WaveControlFixture, public ::testing::WithParamInterface<bool>
{
protected:
    WaveControlBatchedDrawingTest()
        : hxtest::WaveControlFixture(GetParam())
        , signal(kSamples)
    {
        for (int i = 0; i < kSamples; ++i) {
            double const t = static_cast<double>(i) / kSamples;
            signal[i] = static_cast<float>(0.7 * std::sin(6.283185307 * t) + 0.25 * std::sin(6.283185307 * 7.0 * t) +
                                           0.04 * std::sin(6.283185307 * 301.0 * t));
        }
        control->setSignal(0, signal.data(), kSamples);
        for (float& type : control->m_pointType[0]) {
            type = 0.0f;
        }
        // The renderer's own branch: no smoothed lines, only points.
        script.vendor = "Mesa";
        showFrame();
        view()->setReadBackEnabled(true);
    }

    std::vector<wxColour> frame(bool reference)
    {
        if (reference) {
            script.drawInstead = [this] { drawReference(); };
        }
        int const before = view()->getPaintCount();
        view()->Refresh();
        view()->Update();
        EXPECT_TRUE(hxtest::pumpUntil([&] { return view()->getPaintCount() > before; }));
        script.drawInstead = nullptr;
        wxSize const size = control->getRealSize();
        std::vector<wxColour> pixels;
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                pixels.push_back(view()->getReadBackPixel(x, y));
            }
        }
        return pixels;
    }

    void line(int x1, int y1, int x2, int y2)
    {
        glBegin(GL_LINE_STRIP);
        view()->drawGlVertex2i(x1, y1);
        view()->drawGlVertex2i(x2, y2);
        glEnd();
    }
    void lines(bool time, float start, float step, int first, int last)
    {
        float position = start;
        for (int i = 0; i <= last; ++i) {
            if (i >= first) {
                int const at = hx::WaveControl::toIntSaturated(position);
                if (time) {
                    line(at, control->m_marginY, at, control->m_height - control->m_marginY);
                } else {
                    line(0, at, control->m_width, at);
                }
            }
            position += step;
        }
    }

    void drawReference()
    {
        int const mx = control->m_marginX;
        int const my = control->m_marginY;
        int const width = control->m_width;
        int const height = control->m_height;
        int const period = width - 2 * mx;
        float const range = static_cast<float>(height - 2 * my);
        view()->updateCanGlLineSmooth();
        glDisable(GL_LINE_SMOOTH);
        glLineWidth(1.0f);
        glColor3ub(248, 248, 248);
        lines(true, mx, period * 0.015625f, 1, 63);
        lines(false, my, range / 20.0f, 1, 19);
        glColor3ub(236, 236, 236);
        lines(true, mx, period * 0.0625f, 1, 15);
        lines(false, my, range * 0.25f, 1, 3);
        glColor3ub(205, 205, 205);
        lines(true, mx, period * 0.25f, 1, 3);
        lines(false, my, range * 0.5f, 0, 2);
        if (mx > 0) {
            glColor3ub(120, 120, 120);
            lines(true, mx, static_cast<float>(period), 0, 1);
        }
        float const step = static_cast<float>(kSamples - 1) / static_cast<float>(period);
        auto level = [&](int index) {
            index %= kSamples;
            return static_cast<float>(height / 2) -
                   static_cast<float>((height - 2 * my) / 2) * signal[index < 0 ? index + kSamples : index];
        };
        glLineWidth(1.8f);
        glPointSize(1.8f);
        glColor4ub(100, 122, 155, 64);
        glBegin(GL_POINTS);
        float x = static_cast<float>(mx) + 0.5f;
        view()->drawGlVertex2f(x, level(0));
        for (int i = 1; i < kSamples && x < static_cast<float>(width - mx); ++i) {
            x += 1.0f / step;
            view()->drawGlVertex2f(x, level(i));
        }
        glEnd();
        glColor3ub(210, 210, 210);
        glBegin(GL_LINE_STRIP);
        view()->drawGlVertex2f(static_cast<float>(width - mx), level(0));
        float a = 0.0f;
        for (int i = 1; i <= mx; ++i) {
            a += step;
            view()->drawGlVertex2f(static_cast<float>(width - mx + i), level(hx::WaveControl::toIntSaturated(a)));
        }
        glEnd();
        glBegin(GL_LINE_STRIP);
        view()->drawGlVertex2f(static_cast<float>(mx), level(0));
        float b = static_cast<float>(kSamples);
        for (int i = 1; i <= mx - 1; ++i) {
            b -= step;
            view()->drawGlVertex2f(static_cast<float>(mx - i), level(hx::WaveControl::toIntSaturated(b)));
        }
        glEnd();
        glLineWidth(1.0f);
    }

    std::vector<float> signal;
};

TEST_P(WaveControlBatchedDrawingTest, SamePixelsAsOnePrimitivePerDrawAtEveryZoom)
{
    for (int zoom = 0; zoom < 4; ++zoom) {
        SCOPED_TRACE(control->m_marginX);
        std::vector<wxColour> const batched = frame(false);
        std::vector<wxColour> const reference = frame(true);
        ASSERT_EQ(batched.size(), reference.size());
        // The frame is not blank: the trace and the grid are in it.
        EXPECT_NE(std::count(batched.begin(), batched.end(), kWhite), static_cast<long>(batched.size()));
        std::size_t differing = 0;
        for (std::size_t i = 0; i < batched.size(); ++i) {
            differing += batched[i] != reference[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
        control->zoomWidth();
    }
}

// Every waveform view of a process draws in one shared rendering context:
// another view's frames in between, rotated the other way and zoomed
// differently, change no pixel of this one's, nor does that view's end.
TEST_P(WaveControlBatchedDrawingTest, ViewsTakingTurnsInTheSharedContextDrawAsAlone)
{
    std::vector<wxColour> const alone = frame(false);
    wxFrame* const otherFrame = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(20, 20), wxSize(700, 700));
    std::vector<float> flat(kSamples, -0.5f);
    auto* const other = new hxtest::CountingWaveControl(&globals, editor.get(), otherFrame, hxtest::kFirstPointId, 20,
                                                        24, 610, 272, false, 0.0f, 1.0f, !GetParam(), false, &factory);
    other->setSignal(0, flat.data(), kSamples);
    other->zoomWidth();
    otherFrame->Show();
    ASSERT_TRUE(hxtest::pumpUntil([&] { return other->getGlCanvas()->IsShownOnScreen(); }));
    for (int round = 0; round < 2; ++round) {
        int const before = other->getGlCanvas()->getPaintCount();
        other->getGlCanvas()->Refresh();
        other->getGlCanvas()->Update();
        ASSERT_TRUE(hxtest::pumpUntil([&] { return other->getGlCanvas()->getPaintCount() > before; }));
        EXPECT_EQ(frame(false), alone) << "round " << round;
    }
    otherFrame->Destroy();
    hxtest::pump();
    EXPECT_EQ(frame(false), alone) << "after the other view's end";
}

INSTANTIATE_TEST_SUITE_P(Forms, WaveControlBatchedDrawingTest, ::testing::Values(true, false));

class WaveControlPaintFailureTest : public hxtest::WaveControlFixture
{
protected:
    WaveControlPaintFailureTest() { showFrame(); }
};

TEST_F(WaveControlPaintFailureTest, AnOpenGLErrorSkipsTheFrameAndANullVendorThePaint)
{
    int const painted = view()->getPaintCount();
    script.injectGlError = true;
    view()->Refresh();
    view()->Update();
    EXPECT_TRUE(hxtest::pumpUntil([&] { return view()->getSkippedFrameCount() > 0; }));
    EXPECT_EQ(view()->getPaintCount(), painted);
    script.injectGlError = false;
    view()->Refresh();
    view()->Update();
    EXPECT_TRUE(hxtest::pumpUntil([&] { return view()->getPaintCount() > painted; }));
    int const skipped = view()->getSkippedFrameCount();
    int const repainted = view()->getPaintCount();
    script.nullVendor = true;
    view()->Refresh();
    view()->Update();
    hxtest::pump();
    EXPECT_EQ(view()->getPaintCount(), repainted);
    EXPECT_EQ(view()->getSkippedFrameCount(), skipped);
}

TEST_F(WaveControlPaintFailureTest, AnErrorThatNeverClearsSkipsTheFrameAfterBoundedReads)
{
    // 0x0507: the flag a lost context may report on every read.
    script.stickyGlError = 0x0507;
    script.glErrorReads = 0;
    int const painted = view()->getPaintCount();
    int const skipped = view()->getSkippedFrameCount();
    view()->Refresh();
    view()->Update();
    EXPECT_TRUE(hxtest::pumpUntil([&] { return view()->getSkippedFrameCount() > skipped; }));
    EXPECT_EQ(view()->getPaintCount(), painted);
    int const frames = view()->getSkippedFrameCount() - skipped;
    EXPECT_GT(script.glErrorReads, 0);
    EXPECT_LE(script.glErrorReads, 2 * 16 * frames);
    script.stickyGlError = 0;
    view()->Refresh();
    view()->Update();
    EXPECT_TRUE(hxtest::pumpUntil([&] { return view()->getPaintCount() > painted; }));
}

TEST_F(WaveControlPaintFailureTest, ReadOutTexts)
{
    struct Row
    {
        bool rotated;
        float x;
        float y;
        char const* text;
    } const rows[] = {
        {true, 0.0f, 0.5f, "Position: 0\nPan: C"},
        {true, kMaxX, 0.004f, "Position: 8191\nPan: R"},
        {true, 0.5f, 0.996f, "Position: 4096\nPan: L"},
        {true, 0.5f, 0.3f, "Position: 4096\nPan: 40R"},
        {true, 0.5f, 0.499f, "Position: 4096\nPan: 00R"},
        {true, 0.5f, 0.25f, "Position: 4096\nPan: 50R"},
        {true, 0.5f, 0.75f, "Position: 4096\nPan: 50L"},
        {true, 0.5f, 0.005f, "Position: 4096\nPan: 99R"},
        {true, 0.5f, 0.995f, "Position: 4096\nPan: 99L"},
        {true, 0.5f, 0.501f, "Position: 4096\nPan: 00L"},
        {true, 0.1f, 0.0f, "Position: 819\nPan: R"},
        {false, 0.5f, 0.3f, "x: 4096, y: 0.30"},
        {false, 0.0f, 1.0f, "x: 0, y: 1.00"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        control->m_rotated = row.rotated;
        control->m_crosshairX = row.x;
        control->m_crosshairY = row.y;
        EXPECT_EQ(view()->getCrosshairText(), wxString(row.text));
    }
    control->m_rotated = true;
}

} // namespace
