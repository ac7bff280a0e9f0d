/*
 * ImagePanel test: for three skin images of different sizes, the panel must take its bitmap's
 * size, sit at the origin and use custom background painting. What it actually paints is read back
 * from the X screen and compared with the bitmap. Each case builds its own frame and destroys it
 * before the next.
 */
#include "gui/base/ImagePanel.h"
#include "gui/base/Bitmaps.h"
#include "gui/base/SkinImages.h"
#include "shared/Globals.h"

#include "ScreenPixels.h"
#include "SkinsTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace hx {
namespace {

using test::pixelAt;

// What the window shows, read back from the display.
wxImage windowPixels(wxWindow* window)
{
    // The read uses screen coordinates, so the window must already be shown and the events pumped,
    // or the grab holds whatever lies underneath.
    return test::screenPixels(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
}

TEST(ImagePanel, TakesTheSizeOfItsImageAndPaintsItAtTheTopLeft)
{
    Globals globals;
    struct
    {
        char const* const* xpm;
        int width, height;
    } const cases[] = {
        {bmp_background_xpm, 499, 669}, {bmp_menu_quality_xpm, 140, 28}, {bmp_logo_mouse_over_xpm, 74, 42}};
    for (auto const& c : cases) {
        // The frame is 560 x 720, larger than the biggest image (499 x 669), so no case is clipped
        // by its frame.
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "image panel", wxPoint(0, 0), wxSize(560, 720));
        wxPanel* root = new wxPanel(frame);
        wxBitmap* background = Bitmaps::getInstance()->getBitmap(c.xpm);
        ImagePanel* panel = new ImagePanel(&globals, root, background);
        EXPECT_EQ(panel->GetSize(), wxSize(c.width, c.height));
        EXPECT_EQ(panel->GetPosition(), wxPoint(0, 0));
        EXPECT_EQ(panel->GetBackgroundStyle(), wxBG_STYLE_CUSTOM);
        EXPECT_EQ(panel->GetName(), "panel");
        frame->Show();
        test::pump();

        wxImage const shown = windowPixels(panel);
        wxImage const expected = background->ConvertToImage();
        ASSERT_EQ(shown.GetWidth(), c.width);
        ASSERT_EQ(shown.GetHeight(), c.height);
        EXPECT_TRUE(test::samePixels(shown, wxRect(0, 0, c.width, c.height), expected, wxRect(0, 0, c.width, c.height)))
            << c.width << " x " << c.height;
        // Destroy only queues deletion; the pump carries it out before the next case opens its
        // frame.
        frame->Destroy();
        test::pump();
    }
}

} // namespace
} // namespace hx
