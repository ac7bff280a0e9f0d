#include "gui/control/Splash.h"

#include "gui/AudioEditor.h"
#include "gui/FakeWaveControl.h"
#include "gui/base/Bitmaps.h"
#include "gui/base/ImagePanel.h"
#include "gui/base/SkinImages.h"
#include "gui/control/SplashClickArea.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/StandInHost.h"

#include <gtest/gtest.h>

#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using hxtest::asNative;
using hxtest::FakeWaveControl;
using hxtest::StandInHost;

// Size of the host slot, used for the centring arithmetic in the small-image test.
constexpr int kWidth = 499;
constexpr int kHeight = 669;
char const* const kLinkText = "Current version is 1.0.2 | Check for updates";
char const* const kUrl = "https://example.test/web_app.py?page_name=update&product=swivelo&version=1.0.2";

// A 4 x 2 image of one red, to see where the about screen centres it.
char const* const kSmallXpm[] = {"4 2 1 1", "r c #FF0000", "rrrr", "rrrr"};

// Each URL and flags pair the about screen passed to the launcher, cleared when each fixture is
// built.
std::vector<std::pair<std::string, int>> s_launched;
bool recordLaunch(wxString const& url, int flags)
{
    s_launched.emplace_back(url.ToStdString(), flags);
    // Returns false for every call; nothing is opened.
    return false;
}

void sendMouse(wxWindow* window, wxEventType type, int x, int y)
{
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.SetEventObject(window);
    // The event goes straight to the window's handler with a position in window coordinates, so no
    // real pointer movement is involved.
    window->GetEventHandler()->ProcessEvent(event);
}

// An editor embedded in a mapped stand-in host window, on its about screen.
class SplashTest : public ::testing::Test
{
protected:
    SplashTest()
        : editor(new hx::AudioEditor(&globals, hx::bmp_background_xpm))
    {
        s_launched.clear();
        // The recording launcher is installed before any click, so no test reaches a real browser.
        hx::Splash::setBrowserLauncher(recordLaunch);
        globals.setInfoLabelListener(&info);
        // The fake waveform control is registered so that showing or hiding the editor area shows
        // up as "show" or "hide" in glLog.
        editor->registerAudioControl(new FakeWaveControl(&globals, editor.get(), editor->getAppPanel(), &glLog));
        splash = editor->getSplash();
        frame = host.makeTopLevel(kWidth, kHeight);
        slot = host.makeWindow(frame, 0, 0, kWidth, kHeight);
    }
    ~SplashTest() override
    {
        // The editor is destroyed while its host windows still exist, the static launcher hook is
        // cleared for later tests, and the pump lets the server handle the window destruction.
        editor.reset();
        hx::Splash::setBrowserLauncher(nullptr);
        host.destroy(frame);
        hxtest::pump();
    }
    void openAndPaint()
    {
        ASSERT_TRUE(editor->open(asNative(slot)));
        // Painted once the server shows the about image's corner.
        wxImage image = hx::Bitmaps::getInstance()->getBitmap(hx::bmp_splash_xpm)->ConvertToImage();
        // Packs the image's RGB as 0xRRGGBB, the same form host.pixel returns, so the two can be
        // compared directly.
        unsigned long corner = (static_cast<unsigned long>(image.GetRed(2, 2)) << 16) |
                               (static_cast<unsigned long>(image.GetGreen(2, 2)) << 8) | image.GetBlue(2, 2);
        ASSERT_TRUE(paintedWith(splash, 2, 2, corner));
        // Any log entries written while opening are dropped, so each test sees only what its own
        // events cause.
        glLog.clear();
    }
    // Repaints `window` until the server shows `colour` at (x, y) of the slot.
    bool paintedWith(wxWindow* window, int x, int y, unsigned long colour)
    {
        // Repaints on every poll, because a single paint may not yet have reached the server.
        return hxtest::pumpUntil([&] {
            window->Refresh();
            window->Update();
            return host.pixel(slot, x, y) == colour;
        });
    }
    // A pixel of the about screen as the X server shows it.
    unsigned long pixel(int x, int y)
    {
        splash->Update();
        hxtest::pump();
        return host.pixel(slot, x, y);
    }
    // Whether any pixel of the link's text area has this colour.
    bool linkHasColour(unsigned long colour)
    {
        splash->Update();
        hxtest::pump();
        wxRect r = splash->getLinkRect();
        // XSync makes sure drawing sent so far has been handled before the server's pixels are
        // read back.
        XSync(host.display, False);
        XImage* image = XGetImage(host.display, slot, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return false;
        }
        bool found = false;
        for (int y = 0; y < r.height && !found; ++y) {
            for (int x = 0; x < r.width && !found; ++x) {
                // Only the low 24 bits, the RGB, are compared.
                found = (XGetPixel(image, x, y) & 0xFFFFFFul) == colour;
            }
        }
        XDestroyImage(image);
        return found;
    }

    hx::Globals globals;
    hxtest::RecordingInfoLabel info;
    std::vector<std::string> glLog;
    std::unique_ptr<hx::AudioEditor> editor;
    hx::Splash* splash = nullptr;
    StandInHost host;
    Window frame = None;
    Window slot = None;
};

TEST_F(SplashTest, LinkHoverColoursTheTextAndReleaseOpensTheAddress)
{
    ASSERT_NE(host.display, nullptr);
    // The link text is drawn with its top left at (31, 540) of the about screen.
    splash->setUpdateInfo(kLinkText, kUrl, 31, 540);
    openAndPaint();
    wxRect link = splash->getLinkRect();
    ASSERT_FALSE(link.IsEmpty());
    EXPECT_EQ(link.GetPosition(), wxPoint(31, 540));
    EXPECT_GT(link.width, 200);
    // Black is the normal link colour and 0x780000 the hover colour; only one of them appears at a
    // time.
    EXPECT_TRUE(linkHasColour(0x000000));
    EXPECT_FALSE(linkHasColour(0x780000));

    sendMouse(splash, wxEVT_MOTION, link.x + 5, link.y + 5);
    EXPECT_TRUE(splash->isMouseOverLink());
    EXPECT_TRUE(linkHasColour(0x780000));
    EXPECT_FALSE(linkHasColour(0x000000));
    sendMouse(splash, wxEVT_MOTION, 10, 10);
    EXPECT_FALSE(splash->isMouseOverLink());
    EXPECT_TRUE(linkHasColour(0x000000));

    // On the link: the address goes to the launcher; the about screen stays.
    sendMouse(splash, wxEVT_LEFT_UP, link.x + 5, link.y + 5);
    ASSERT_EQ(s_launched.size(), 1u);
    EXPECT_EQ(s_launched[0].first, kUrl);
    // The address is opened with the new-window flag.
    EXPECT_EQ(s_launched[0].second, wxBROWSER_NEW_WINDOW);
    EXPECT_TRUE(splash->IsShown());
    // glLog stays empty because a link click does not reveal the editor.
    EXPECT_TRUE(glLog.empty());

    // Elsewhere: the editor and a new waveform view appear.
    sendMouse(splash, wxEVT_LEFT_UP, 10, 10);
    EXPECT_FALSE(splash->IsShown());
    EXPECT_TRUE(editor->getAppPanel()->IsShown());
    // A release away from the link hides the about screen, and the waveform view logs one "show".
    EXPECT_EQ(glLog, std::vector<std::string>({"show"}));
    EXPECT_EQ(s_launched.size(), 1u);
}

TEST_F(SplashTest, WithoutALinkOrBeforeTheFirstPaintAnyReleaseCloses)
{
    ASSERT_NE(host.display, nullptr);
    struct Row
    {
        char const* text;
        bool paintFirst;
        char const* label;
    };
    Row const rows[] = {
        {"", true, "no link text"},
        {kLinkText, false, "link never painted: its area is still empty"},
    };
    for (Row const& row : rows) {
        splash->setUpdateInfo(row.text, kUrl, 31, 540);
        if (row.paintFirst) {
            // The first row opens and paints normally, but with empty link text there is no link
            // to hit.
            openAndPaint();
        } else {
            // Shown by the test itself, never painted.
            splash->Show(true);
        }
        // display() brings the about screen back before each click.
        splash->display();
        sendMouse(splash, wxEVT_MOTION, 40, 545);
        // With no text or no paint, the link area is empty, so (40, 545) is not over a link.
        EXPECT_FALSE(splash->isMouseOverLink()) << row.label;
        sendMouse(splash, wxEVT_LEFT_UP, 40, 545);
        EXPECT_FALSE(splash->IsShown()) << row.label;
        EXPECT_TRUE(editor->getAppPanel()->IsShown()) << row.label;
        EXPECT_TRUE(s_launched.empty()) << row.label;
        // Closing lets the next row open or show the screen again.
        editor->close();
    }
}

TEST_F(SplashTest, ANewLinkTextIsMeasuredAgainAndTheOldAreaTakesNoLink)
{
    ASSERT_NE(host.display, nullptr);
    splash->setUpdateInfo(kLinkText, kUrl, 31, 540);
    openAndPaint();
    wxRect const old = splash->getLinkRect();
    ASSERT_FALSE(old.IsEmpty());
    sendMouse(splash, wxEVT_MOTION, old.x + 5, old.y + 5);
    ASSERT_TRUE(splash->isMouseOverLink());

    splash->setUpdateInfo("Check", kUrl, 300, 100);
    // Setting new link text clears the hover state at once.
    EXPECT_FALSE(splash->isMouseOverLink());
    EXPECT_TRUE(hxtest::pumpUntil([&] {
        splash->Refresh();
        splash->Update();
        // The new area is empty until a paint measures the new text.
        return !splash->getLinkRect().IsEmpty();
    }));
    wxRect const now = splash->getLinkRect();
    EXPECT_EQ(now.GetPosition(), wxPoint(300, 100));
    // "Check" is shorter than the old text, so its area is narrower.
    EXPECT_LT(now.width, old.width);

    // Where the old text stood, a release closes the about screen.
    sendMouse(splash, wxEVT_LEFT_UP, old.x + 5, old.y + 5);
    EXPECT_TRUE(s_launched.empty());
    EXPECT_FALSE(splash->IsShown());
    // The release above hid the screen; display() shows it again for the click on the new area.
    splash->display();
    sendMouse(splash, wxEVT_LEFT_UP, now.x + 2, now.y + 2);
    ASSERT_EQ(s_launched.size(), 1u);
    EXPECT_EQ(s_launched[0].first, kUrl);
}

TEST_F(SplashTest, SmallerImageIsCentredOnTheLightGreyField)
{
    ASSERT_NE(host.display, nullptr);
    // A second about screen with the small image, over the same panel.
    auto* small = new hx::Splash(&globals, editor.get(), editor->getRootPanel(), editor->getAppPanel(), kSmallXpm);
    small->Show(false);
    openAndPaint();
    splash->Show(false);
    small->Show(true);
    small->Raise();
    // The small image is drawn in red at (247, 333), as worked out below.
    ASSERT_TRUE(paintedWith(small, 247, 333, 0xFF0000ul));
    // (499 - 4) / 2 = 247, (669 - 2) / 2 = 333.
    EXPECT_EQ(host.pixel(slot, 0, 0), 0xF4F4F4ul);
    // One pixel left of the image is still the light grey field.
    EXPECT_EQ(host.pixel(slot, 246, 333), 0xF4F4F4ul);
    EXPECT_EQ(host.pixel(slot, 247, 333), 0xFF0000ul);
    EXPECT_EQ(host.pixel(slot, 250, 334), 0xFF0000ul);
    // The image is 4 wide, so x = 251 lies just past its right edge.
    EXPECT_EQ(host.pixel(slot, 251, 334), 0xF4F4F4ul);
    // The image is 2 high, so y = 335 lies just below it.
    EXPECT_EQ(host.pixel(slot, 247, 335), 0xF4F4F4ul);
    delete small;
}

TEST_F(SplashTest, LogoAreaShowsHelpAndHoverImageAndOpensTheAboutScreen)
{
    ASSERT_NE(host.display, nullptr);
    wxBitmap* hover = hx::Bitmaps::getInstance()->getBitmap(hx::bmp_logo_mouse_over_xpm);
    // The click area covers (400, 13) to (474, 55) of the app panel, shows the hover bitmap on
    // enter, and refers to the shared about screen.
    auto* area = new hx::SplashClickArea(&globals, editor.get(), editor->getAppPanel(), splash, hx::bmp_background_xpm,
                                         400, 13, 74, 42, hover);
    openAndPaint();
    // Reveal the editor first.
    sendMouse(splash, wxEVT_LEFT_UP, 5, 5);
    wxImage background = hx::Bitmaps::getInstance()->getBitmap(hx::bmp_background_xpm)->ConvertToImage();
    wxImage hoverImage = hover->ConvertToImage();
    // A point where the hover image and the background differ.
    int px = -1;
    int py = -1;
    // Looks for the first point, row by row, where the hover bitmap and the background below the
    // area differ, so the hover change can be seen in a single pixel.
    for (int y = 0; y < 42 && px < 0; ++y) {
        for (int x = 0; x < 74 && px < 0; ++x) {
            if (hoverImage.GetRed(x, y) != background.GetRed(400 + x, 13 + y) ||
                hoverImage.GetGreen(x, y) != background.GetGreen(400 + x, 13 + y) ||
                hoverImage.GetBlue(x, y) != background.GetBlue(400 + x, 13 + y)) {
                px = x;
                py = y;
            }
        }
    }
    ASSERT_GE(px, 0) << "the hover image looks like the background";
    auto rgb = [](wxImage const& image, int x, int y) {
        return (static_cast<unsigned long>(image.GetRed(x, y)) << 16) |
               (static_cast<unsigned long>(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y);
    };
    // Before any hover, the area shows the background at that point.
    EXPECT_TRUE(paintedWith(area, 400 + px, 13 + py, rgb(background, 400 + px, 13 + py)));

    info.log.clear();
    glLog.clear();
    sendMouse(area, wxEVT_ENTER_WINDOW, 5, 5);
    EXPECT_TRUE(area->isMouseOver());
    area->Update();
    EXPECT_EQ(pixel(400 + px, 13 + py), rgb(hoverImage, px, py));
    sendMouse(area, wxEVT_LEAVE_WINDOW, 80, 5);
    EXPECT_FALSE(area->isMouseOver());
    area->Update();
    EXPECT_EQ(pixel(400 + px, 13 + py), rgb(background, 400 + px, 13 + py));
    // Entering shows a temporary help text and leaving reverts it.
    EXPECT_EQ(info.log, std::vector<std::string>({"temp:Click for additional information.", "revert"}));

    sendMouse(area, wxEVT_LEFT_UP, 5, 5);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_FALSE(editor->getAppPanel()->IsShown());
    // Clicking the area brings the about screen back, hides the editor and logs "hide".
    EXPECT_EQ(glLog, std::vector<std::string>({"hide"}));
}

TEST_F(SplashTest, LogoAreaWithoutHoverImageOnlyShowsItsHelp)
{
    auto* area = new hx::SplashClickArea(&globals, editor.get(), editor->getAppPanel(), splash, hx::bmp_background_xpm,
                                         400, 13, 74, 42, nullptr);
    EXPECT_EQ(area->GetRect(), wxRect(400, 13, 74, 42));
    sendMouse(area, wxEVT_ENTER_WINDOW, 5, 5);
    // Without a hover image, entering leaves isMouseOver false, yet the help text is still shown
    // and reverted.
    EXPECT_FALSE(area->isMouseOver());
    sendMouse(area, wxEVT_LEAVE_WINDOW, 80, 5);
    EXPECT_EQ(info.log, std::vector<std::string>({"temp:Click for additional information.", "revert"}));
}

} // namespace
