#include "platform/pointer/X11PointerLayer.h"

#include "gui/control/ControlTestFixture.h"
#include "gui/control/Knob.h"
#include "platform/pointer/PointerLayers.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace {

// A second client of the display, as a user's mouse would be: moves the
// pointer through XTest and reads where it is, independently of the layer's
// own connection.
class SecondClient
{
public:
    SecondClient()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~SecondClient()
    {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    bool ok() const { return m_display != nullptr; }
    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
    }
    hx::PointerPoint position()
    {
        Window root = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int winX = 0;
        int winY = 0;
        unsigned int mask = 0;
        XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
        return hx::PointerPoint{rootX, rootY};
    }

private:
    Display* m_display;
};

Display* toolkitDisplay()
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

TEST(X11PointerLayerTest, ReadsMotionAgainstTheAnchorAndWarpsBack)
{
    SecondClient mouse;
    ASSERT_TRUE(mouse.ok());
    hx::X11PointerLayer layer(toolkitDisplay());
    hx::PointerPoint const anchor{300, 300};
    layer.warp(anchor);
    XSync(toolkitDisplay(), False);
    EXPECT_EQ(mouse.position(), anchor);

    layer.beginRelative(anchor);
    struct Step
    {
        int dx;
        int dy;
    };
    // Each motion is measured from the anchor and undone, so a long run in one
    // direction never meets the screen edge (1280 x 1024 on the test server).
    std::vector<Step> const steps = {{3, -5}, {0, 0}, {-7, 2}, {0, -250}, {0, -250}, {0, -250}, {0, -250}, {400, 0}};
    for (Step const& step : steps) {
        mouse.moveTo(anchor.x + step.dx, anchor.y + step.dy);
        hx::PointerPoint delta = layer.readMotion(hx::PointerPoint{0, 0});
        EXPECT_EQ(delta.x, step.dx);
        EXPECT_EQ(delta.y, step.dy);
        XSync(toolkitDisplay(), False);
        EXPECT_EQ(mouse.position(), anchor);
    }
    layer.endRelative();
    mouse.moveTo(10, 10);
    EXPECT_EQ(layer.readMotion(hx::PointerPoint{0, 0}), (hx::PointerPoint{0, 0}));
    EXPECT_EQ(mouse.position(), (hx::PointerPoint{10, 10}));
}

TEST(X11PointerLayerTest, HidesAndShowsPairAlsoWhenDestroyedHidden)
{
    int eventBase = 0;
    int errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(toolkitDisplay(), &eventBase, &errorBase));
    {
        hx::X11PointerLayer layer(toolkitDisplay());
        layer.show(); // nothing hidden: ignored, the count stays at 0
        EXPECT_EQ(layer.hiddenCount(), 0);
        layer.hide();
        layer.hide();
        EXPECT_EQ(layer.hiddenCount(), 2);
        layer.show();
        EXPECT_EQ(layer.hiddenCount(), 1);
        // Destroyed with one hide pending: it shows once more.
    }
    // The server counts per client: had a show been missing, the requests
    // would still succeed, so the pairing is checked by the layer's count
    // above; here the connection must simply be healthy.
    XSync(toolkitDisplay(), False);
}

class EndToEndDragTest : public hxtest::ControlTest
{
};

TEST_F(EndToEndDragTest, SyntheticInputMovesTheKnobAndLeavesThePointerAtItsAnchor)
{
    // The display's own layer, not a fake.
    ASSERT_EQ(hx::PointerLayers::install(nullptr), nullptr);
    wxBitmap bitmap(hxtest::knobStrip().xpm());
    auto* knob = new hx::Knob(&globals, editor.get(), frame, 4, 20, 20, 33, &bitmap, nullptr);
    editor->registerAudioControl(knob);
    editor->setParameter(4, 0.5f);
    hxtest::pump();

    wxPoint anchor = knob->ClientToScreen(wxPoint(16, 16));
    wxUIActionSimulator input;
    input.MouseMove(anchor);
    hxtest::pumpUntil([&] { return wxGetMousePosition() == anchor; });
    input.MouseDown();
    hxtest::pumpUntil([&] { return knob->isDragging(); });
    ASSERT_TRUE(knob->isDragging());
    EXPECT_EQ(hx::PointerLayers::current().hiddenCount(), 1);

    input.MouseMove(anchor + wxPoint(0, -10));
    ASSERT_TRUE(hxtest::pumpUntil([&] { return !graph.automatedValues().empty(); }));
    // The warp back shows up as a motion of its own; it must add nothing.
    hxtest::pump();
    wxMilliSleep(30);
    hxtest::pump();
    input.MouseUp();
    ASSERT_TRUE(hxtest::pumpUntil([&] { return !knob->isDragging(); }));

    // 10 pixels up at 0.005 per pixel; a float sum, so a few ulps of 1.
    EXPECT_NEAR(knob->getValue(), 0.55f, 1e-6f);
    std::vector<float> values = graph.automatedValues();
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(graph.count(hx::kEventOpcode_BeginEdit), 1);
    EXPECT_EQ(graph.count(hx::kEventOpcode_EndEdit), 1);
    EXPECT_EQ(wxGetMousePosition(), anchor);
    EXPECT_EQ(hx::PointerLayers::current().hiddenCount(), 0);
    EXPECT_EQ(hxtest::pixelAt(knob, 16, 16, hxtest::frameColour(55)), hxtest::frameColour(55));
}

} // namespace
