// The toolkit's start and shut-down inside the plug-in. This executable has
// no test main that starts the toolkit: each test starts and stops it itself.

#include "gui/base/WxApplication.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/init.h>

#include <cstdlib>

namespace {

void ignoreToolkitAssert(wxString const&, int, wxString const&, wxString const&, wxString const&) {}

class WxApplicationTest : public ::testing::Test
{
protected:
    WxApplicationTest() { wxSetAssertHandler(ignoreToolkitAssert); }
    ~WxApplicationTest() override
    {
        while (hx::WxApplication::getEnterCount() > 0) {
            hx::WxApplication::leave();
        }
    }
};

// Builds and destroys a real top-level window: the toolkit is usable.
void buildAWindow()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "probe", wxDefaultPosition, wxSize(50, 40));
    frame->Show();
    EXPECT_TRUE(frame->IsShown());
    delete frame;
}

TEST_F(WxApplicationTest, NestedEntersStartTheToolkitOnceAndRepeatedCyclesWork)
{
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(wxTheApp, nullptr) << cycle;
        ASSERT_TRUE(hx::WxApplication::enter()) << cycle;
        EXPECT_NE(dynamic_cast<hx::WxApplication*>(wxTheApp), nullptr) << "the factory made our application";
        wxAppConsole* first = wxTheApp;
        ASSERT_TRUE(hx::WxApplication::enter());
        EXPECT_EQ(wxTheApp, first) << "a nested enter makes no second application";
        EXPECT_EQ(hx::WxApplication::getEnterCount(), 2);
        EXPECT_FALSE(hx::WxApplication::isJoined());
        buildAWindow();
        hx::WxApplication::leave();
        EXPECT_EQ(wxTheApp, first) << "still entered once";
        hx::WxApplication::leave();
        EXPECT_EQ(wxTheApp, nullptr) << "the last leave shuts the toolkit down";
        EXPECT_EQ(hx::WxApplication::getEnterCount(), 0);
    }
}

TEST_F(WxApplicationTest, LeaveWithoutEnterIsIgnored)
{
    hx::WxApplication::leave();
    EXPECT_EQ(hx::WxApplication::getEnterCount(), 0);
    ASSERT_TRUE(hx::WxApplication::enter());
    EXPECT_EQ(hx::WxApplication::getEnterCount(), 1);
    hx::WxApplication::leave();
    EXPECT_EQ(wxTheApp, nullptr);
}

TEST_F(WxApplicationTest, JoinsAToolkitTheHostStartedAndLeavesItRunning)
{
    ASSERT_TRUE(wxInitialize()); // the host's own start of the toolkit
    wxAppConsole* hosts = wxTheApp;
    ASSERT_TRUE(hx::WxApplication::enter());
    ASSERT_TRUE(hx::WxApplication::enter());
    EXPECT_TRUE(hx::WxApplication::isJoined());
    EXPECT_EQ(wxTheApp, hosts);
    buildAWindow();
    hx::WxApplication::leave();
    hx::WxApplication::leave();
    EXPECT_EQ(wxTheApp, hosts) << "the host's toolkit keeps running";
    wxUninitialize();
    EXPECT_EQ(wxTheApp, nullptr);
}

// Runs in a process of its own without a display (see tests/cmake/editor.cmake):
// once the toolkit has started in a process, it stays connected.
TEST_F(WxApplicationTest, WithoutADisplayEnterFailsAndIsReportedEveryTime)
{
    if (std::getenv("DISPLAY") != nullptr) {
        GTEST_SKIP() << "needs a process without DISPLAY";
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(hx::WxApplication::enter()) << attempt;
        EXPECT_EQ(hx::WxApplication::getEnterCount(), 0) << attempt;
        EXPECT_EQ(wxTheApp, nullptr) << attempt;
        hx::WxApplication::leave(); // a caller that leaves anyway changes nothing
        EXPECT_EQ(hx::WxApplication::getEnterCount(), 0) << attempt;
    }
}

TEST_F(WxApplicationTest, ImageHandlerIsAddedOnce)
{
    ASSERT_TRUE(hx::WxApplication::enter());
    EXPECT_EQ(wxImage::FindHandler(wxBITMAP_TYPE_XPM), nullptr);
    hx::WxApplication::initImageHandler();
    hx::WxApplication::initImageHandler();
    EXPECT_TRUE(hx::WxApplication::s_imageHandlerInitialized);
    int xpmHandlers = 0;
    for (wxObject* handler : wxImage::GetHandlers()) {
        xpmHandlers += static_cast<wxImageHandler*>(handler)->GetType() == wxBITMAP_TYPE_XPM ? 1 : 0;
    }
    EXPECT_EQ(xpmHandlers, 1);
    hx::WxApplication::leave();
}

} // namespace
