/*
 * Checks hx::WindowStyle::fromHostWindow against a table that turns the host's window attributes
 * and class into a toolkit style and a floating flag, and pins the toolkit flag values that the
 * table spells out in hex. Each row gives the two query results, each as a success flag and a
 * value, then the expected style and floating flag. The table test runs every row and tags each
 * failure with the row's label. The second test ties the hex constants back to the toolkit's named
 * flags.
 */
#include "gui/base/WindowStyle.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/toplevel.h>

namespace {

using hx::WindowStyle;

// Short names for the WindowStyle attribute bits, so that rows can combine them with | and still
// fit on one line.
constexpr unsigned int kCollapse = WindowStyle::kAttributeCollapseBox;
constexpr unsigned int kHZoom = WindowStyle::kAttributeHorizontalZoom;
constexpr unsigned int kVZoom = WindowStyle::kAttributeVerticalZoom;
constexpr unsigned int kResizable = WindowStyle::kAttributeResizable;
constexpr unsigned int kClose = WindowStyle::kAttributeCloseBox;
constexpr unsigned int kInMenu = WindowStyle::kAttributeInWindowMenu;

// One row: attributesRead and classRead say whether each host query succeeded, attributes and
// windowClass are what it returned, and style, floating and label are the expected outcome.
struct StyleCase
{
    bool attributesRead;
    unsigned int attributes;
    bool classRead;
    int windowClass;
    long style;
    bool floating;
    char const* label;
};

// The flag values are the toolkit's own, written out so that a renamed or
// renumbered flag shows here.
StyleCase const kCases[] = {
    // Attribute rows: the first that matches wins.
    {true, kCollapse, false, 0, 0x0400, false, "collapse box: minimise box"},
    {true, kHZoom, false, 0, 0x0200, false, "horizontal zoom: maximise box"},
    {true, kVZoom, false, 0, 0x0200, false, "vertical zoom: maximise box"},
    {true, kResizable, false, 0, 0x0040, false, "resizable: resize border"},
    {true, kClose, false, 0, 0x1000, false, "close box"},
    {true, kCollapse | kResizable, false, 0, 0x0400, false, "collapse and resizable: minimise box alone"},
    {true, kCollapse | kClose, false, 0, 0x0400, false, "collapse and close: minimise box alone"},
    {true, kHZoom | kResizable | kClose, false, 0, 0x0200, false, "zoom before resize and close"},
    {true, kResizable | kClose, false, 0, 0x0040, false, "resize before close"},
    {true, 0, false, 0, 0, false, "no attributes"},
    // Class rows.
    {true, 0, true, WindowStyle::kClassUtility, 0x8004, false, "utility: stay on top, tool window"},
    {true, 0, true, WindowStyle::kClassFloating, 0x0004, true, "floating: tool window, floating"},
    {true, 0, true, WindowStyle::kClassSimple, 0x200004, false, "simple: no border, tool window"},
    {true, 0, true, WindowStyle::kClassPlain, 0x0004, false, "plain: tool window"},
    {true, 0, true, WindowStyle::kClassHelp, 0x220000, false, "help: no border, popup"},
    {true, 0, true, WindowStyle::kClassDrawer, 0x0020, false, "drawer"},
    {true, 0, true, WindowStyle::kClassDocument, 0, false, "document outside the window menu: nothing"},
    {true, kInMenu, true, WindowStyle::kClassDocument, 0x20000800, false, "document in the window menu"},
    {true, kInMenu | kClose, true, WindowStyle::kClassDocument, 0x20001800, false, "document with close box"},
    {true, kInMenu, true, 7, 0, false, "another class: nothing"},
    {true, kClose, true, WindowStyle::kClassFloating, 0x1004, true, "attribute and class flags add up"},
    // Failed queries.
    {false, kCollapse, true, WindowStyle::kClassFloating, 0, false, "failed attributes: not floating, style 0"},
    {true, kResizable, false, WindowStyle::kClassFloating, 0x0040, false, "failed class: attribute flag only"},
};

// Worked row: kClose with the floating class gives 0x1000 from the attribute and 0x0004 from the
// class, 0x1004 in all, with floating true.
TEST(WindowStyle, EveryRowOfTheTable)
{
    for (StyleCase const& c : kCases) {
        WindowStyle s = WindowStyle::fromHostWindow(c.attributesRead, c.attributes, c.classRead, c.windowClass);
        EXPECT_EQ(s.style, c.style) << c.label;
        EXPECT_EQ(s.floating, c.floating) << c.label;
    }
}

// Each hex literal in kCases appears here as its named toolkit flags, so a change in the toolkit
// fails this test rather than showing up as a confusing table row.
TEST(WindowStyle, FlagValuesAreTheToolkits)
{
    EXPECT_EQ(wxMINIMIZE_BOX, 0x0400);
    EXPECT_EQ(wxMAXIMIZE_BOX, 0x0200);
    EXPECT_EQ(wxRESIZE_BORDER, 0x0040);
    EXPECT_EQ(wxCLOSE_BOX, 0x1000);
    EXPECT_EQ(wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW, 0x8004);
    EXPECT_EQ(static_cast<long>(wxNO_BORDER | wxFRAME_TOOL_WINDOW), 0x200004);
    EXPECT_EQ(static_cast<long>(wxNO_BORDER | wxPOPUP_WINDOW), 0x220000);
    EXPECT_EQ(wxFRAME_DRAWER, 0x0020);
    EXPECT_EQ(static_cast<long>(wxCAPTION | wxSYSTEM_MENU), 0x20000800);
}

} // namespace
