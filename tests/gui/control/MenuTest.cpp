/*
 * Checks the menu control: how entries and "-" separators map to indexes, how an entry index
 * converts to a normalized host value and back, and how the pop-up and mouse capture behave when a
 * gesture is cut short. Each menu is built by the fixture helper and registered with the editor,
 * so host parameter values reach it. A chosen entry is checked through the begin-edit,
 * automated-value and end-edit events recorded by graph. The pop-up tests queue an action with
 * CallAfter, because the pop-up runs its own event loop while it is open.
 */
#include "gui/control/Menu.h"

#include "gui/control/ControlTestFixture.h"
#include "gui/control/PopupMenu.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <cmath>
#include <limits>

namespace {

constexpr int kParameterId = 3;

hxtest::TestImage const& menuImage()
{
    // Two 14-pixel frames stacked in 28 rows (y / 14 picks the colour), so the menu's size is one
    // frame, 86 x 14.
    static hxtest::TestImage const image(86, 28, {hxtest::frameColour(4), hxtest::frameColour(5)},
                                         [](int, int y) { return y / 14; });
    return image;
}

class MenuTest : public hxtest::ControlTest
{
protected:
    hx::Menu* makeMenu(std::vector<wxString> const& entries, int id = kParameterId)
    {
        auto* menu = new hx::Menu(&globals, editor.get(), frame, id, 10, 10, 11, menuImage().xpm(), 2, 3, 0, *wxWHITE,
                                  wxNullColour, wxNullColour, wxNullColour);
        for (wxString const& entry : entries) {
            menu->addEntry(entry);
        }
        editor->registerAudioControl(menu);
        return menu;
    }
};

TEST_F(MenuTest, SeparatorsTakeNoIndex)
{
    hx::Menu* menu = makeMenu({"1/128", "1/64", "1/32", "-", "1/16"});
    EXPECT_EQ(menu->GetSize(), wxSize(86, 14));
    EXPECT_EQ(menu->GetLabel(), "menu");
    // Four entries: the "-" separator is not counted, so "1/16" is index 3.
    EXPECT_EQ(menu->getMenuItemCount(), 4);
    EXPECT_EQ(menu->entryText(3), "1/16");
    menu->entrySelected(3);
    EXPECT_EQ(menu->GetLabel(), "1/16");
    ASSERT_EQ(graph.events.size(), 3u);
    EXPECT_EQ(graph.events[0].opcode, hx::kEventOpcode_BeginEdit);
    EXPECT_EQ(graph.events[1].opcode, hx::kEventOpcode_SetParameterAutomated);
    EXPECT_EQ(graph.events[1].id, kParameterId);
    // The automated value is the entry index itself, 3.0, not a fraction of the entry count.
    EXPECT_EQ(graph.events[1].value, 3.0f);
    EXPECT_EQ(graph.events[2].opcode, hx::kEventOpcode_EndEdit);
    // The toolkit's menu event reaches the same path: item id 2 is index 1.
    wxCommandEvent chosen(wxEVT_MENU, 2);
    // Menu item ids start at one, so id 2 selects index 1, "1/64", and sends 1.0.
    menu->getPopupMenu()->ProcessEvent(chosen);
    EXPECT_EQ(menu->GetLabel(), "1/64");
    EXPECT_EQ(graph.automatedValues().back(), 1.0f);
}

TEST_F(MenuTest, RasteringRoundTripForOneToTwentyFiveEntries)
{
    for (int n = 1; n <= 25; ++n) {
        SCOPED_TRACE(n);
        std::vector<wxString> entries;
        for (int i = 0; i < n; ++i) {
            entries.push_back(wxString::Format("e%d", i));
        }
        // Ids 101 to 125 give each menu its own parameter.
        hx::Menu* menu = makeMenu(entries, 100 + n);
        for (int i = 0; i < n; ++i) {
            float normalized = menu->getValueNormalized(static_cast<float>(i));
            // i / n exactly as a float division.
            EXPECT_EQ(normalized, static_cast<float>(i) / static_cast<float>(n));
            EXPECT_LT(normalized, 1.0f);
            // For n = 3 and i = 2, normalizing gives 0.6666667, and rastering that value gives 2
            // again.
            EXPECT_EQ(menu->getValueRastered(normalized), static_cast<float>(i));
        }
        EXPECT_EQ(menu->getValueRastered(0.0f), 0.0f);
        EXPECT_EQ(menu->getValueRastered(1.0f), static_cast<float>(n - 1));
        // Host values outside 0..1 and NaN stay among the entries.
        EXPECT_EQ(menu->getValueRastered(1.4f), static_cast<float>(n - 1));
        EXPECT_EQ(menu->getValueRastered(1e30f), static_cast<float>(n - 1));
        EXPECT_EQ(menu->getValueRastered(-0.3f), 0.0f);
        EXPECT_EQ(menu->getValueRastered(std::numeric_limits<float>::quiet_NaN()), 0.0f);
        EXPECT_EQ(menu->getValueRastered(std::numeric_limits<float>::infinity()), static_cast<float>(n - 1));
    }
}

TEST_F(MenuTest, ThreeEntriesAtTheBoundaries)
{
    hx::Menu* menu = makeMenu({"a", "b", "c"});
    // The results fit truncating value × n and then bounding it: 0.3333 × 3 = 0.9999 gives 0,
    // 0.33334 × 3 = 1.00002 gives 1, and 1.0 × 3 = 3 is bounded to 2.
    EXPECT_EQ(menu->getValueRastered(2.0f / 3.0f), 2.0f);
    EXPECT_EQ(menu->getValueRastered(0.3333f), 0.0f);
    EXPECT_EQ(menu->getValueRastered(0.33334f), 1.0f);
    EXPECT_FLOAT_EQ(menu->getValueNormalized(2.0f), 0.6666667f);
}

TEST_F(MenuTest, HostValuesBeforeAnyEntryShowNothingAndReadZero)
{
    hx::Menu* menu = makeMenu({});
    // With no entries there is nothing to show, and both conversions give 0 for any input.
    editor->setParameter(kParameterId, 2.0f);
    EXPECT_EQ(menu->GetLabel(), "");
    EXPECT_EQ(menu->getValueRastered(0.7f), 0.0f);
    EXPECT_EQ(menu->getValueNormalized(3.0f), 0.0f);
}

TEST_F(MenuTest, ShownEntryIsBounded)
{
    hx::Menu* menu = makeMenu({"a", "b", "c"});
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float value;
        char const* shown;
    };
    std::vector<Row> const rows = {{0.0f, "a"}, {1.0f, "b"},  {2.0f, "c"},  {1.9f, "b"}, {4.0f, "c"},
                                   {1e9f, "c"}, {-1.0f, "a"}, {-0.5f, "a"}, {nan, "a"},  {2.5f, "c"}};
    for (Row const& row : rows) {
        // These host values are entry indexes: 1.9 truncates to "b", values past the last entry
        // show "c", and negatives and NaN show "a".
        editor->setParameter(kParameterId, row.value);
        EXPECT_EQ(menu->GetLabel(), row.shown) << row.value;
    }
}

TEST_F(MenuTest, PopupClosedWithoutAChoiceKeepsTheCaptureForOnePress)
{
    hx::Menu* menu = makeMenu({"a", "b", "c"});
    hxtest::pump();
    // The pop-up runs its own loop; a key press queued before it opens
    // closes it from inside that loop.
    wxUIActionSimulator input;
    // The Escape is queued to run inside the pop-up's own loop, once the press below has opened
    // it.
    menu->CallAfter([&input] { input.Char(WXK_ESCAPE); });
    wxMouseEvent press = hxtest::mouseEvent(wxEVT_LEFT_DOWN, menu, 5, 5, true, false, false, false);
    hxtest::send(menu, press);
    // The press is dismissed without a choice, so no edit events are sent, but the menu still
    // holds the mouse.
    EXPECT_TRUE(menu->HasCapture());
    EXPECT_TRUE(graph.events.empty());
    // The next press only releases the capture and opens nothing.
    hxtest::send(menu, press);
    EXPECT_FALSE(menu->HasCapture());
    EXPECT_TRUE(graph.events.empty());
}

TEST_F(MenuTest, EndingTheGesturesTakesThePopupDownAndReleasesTheCapture)
{
    hx::Menu* menu = makeMenu({"a", "b", "c"});
    hxtest::pump();
    // As a close read inside the pop-up's own loop does.
    menu->CallAfter([this] { editor->endGestures(); });
    wxMouseEvent press = hxtest::mouseEvent(wxEVT_LEFT_DOWN, menu, 5, 5, true, false, false, false);
    hxtest::send(menu, press);
    // The pop-up is no longer marked as shown after endGestures runs inside its loop.
    EXPECT_FALSE(menu->getPopupMenu()->m_popupShown);
    EXPECT_FALSE(menu->HasCapture());
    EXPECT_TRUE(graph.events.empty());

    // The capture a pop-up closed without a choice leaves.
    menu->CaptureMouse();
    editor->endGestures();
    EXPECT_FALSE(menu->HasCapture());
    // And in windows the host destroyed, nothing is touched.
    menu->CaptureMouse();
    // endGesture(true) releases nothing, so the capture stays until the test releases it itself.
    menu->endGesture(true);
    EXPECT_TRUE(menu->HasCapture());
    // Releases the capture so the test does not leave the pointer grabbed.
    menu->ReleaseMouse();
}

TEST_F(MenuTest, ARightPressReleasesTheCapture)
{
    hx::Menu* menu = makeMenu({"a", "b"});
    menu->CaptureMouse();
    // The capture is taken by hand, as a pop-up closed without a choice would leave it.
    wxMouseEvent right = hxtest::mouseEvent(wxEVT_RIGHT_DOWN, menu, 5, 5, false, true, false, false);
    hxtest::send(menu, right);
    EXPECT_FALSE(menu->HasCapture());
    hxtest::send(menu, right); // without capture: nothing
    EXPECT_FALSE(menu->HasCapture());
}

} // namespace
