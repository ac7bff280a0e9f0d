#include "gui/control/Label.h"

#include "gui/control/ControlTestFixture.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/tokenzr.h>

namespace {

hxtest::TestImage const& background()
{
    static hxtest::TestImage const image(320, 240, {wxColour(30, 60, 90)}, [](int, int) { return 0; });
    return image;
}

// Four frames of 40 x 10 stacked: normal, over, inactive, inactive over.
hxtest::TestImage const& fourStates()
{
    static hxtest::TestImage const image(
        40, 40, {hxtest::frameColour(0), hxtest::frameColour(1), hxtest::frameColour(2), hxtest::frameColour(3)},
        [](int, int y) { return y / 10; });
    return image;
}

class LabelTest : public hxtest::ControlTest
{
protected:
    hx::Label* multiLine(int width, wxString const& text)
    {
        return new hx::Label(&globals, editor.get(), frame, 10, 10, width, 120, text, background().xpm(), 13,
                             static_cast<wxAlignment>(0), -1, 0, 0, *wxWHITE, wxNullColour, wxNullColour, wxNullColour,
                             true);
    }
    // Every line of the label's text, measured in its own font.
    std::vector<int> lineWidths(hx::Label* label)
    {
        wxClientDC dc(label);
        dc.SetFont(label->GetFont());
        std::vector<int> widths;
        wxStringTokenizer lines(label->GetLabel(), "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens()) {
            widths.push_back(dc.GetTextExtent(lines.GetNextToken()).GetWidth());
        }
        return widths;
    }
    // Paints the label and waits (up to a second: GTK paints on its frame
    // clock) until the paint has rewritten the text.
    void paint(hx::Label* label, int maxAttempts = 50)
    {
        wxString before = label->GetLabel();
        label->Refresh();
        label->Update();
        for (int attempt = 0; attempt < maxAttempts && label->GetLabel() == before; ++attempt) {
            hxtest::pump();
            wxMilliSleep(20);
        }
        hxtest::pump();
    }
};

TEST_F(LabelTest, WrapsAtBlanksToItsWidthAndKeepsTheBreaks)
{
    wxString const text = "Copied waveform to the buffer. Paste it back into any of the ten waves.";
    hx::Label* label = multiLine(140, text);
    paint(label);
    wxString wrapped = label->GetLabel();
    EXPECT_NE(wrapped, text);
    // Only blanks became breaks: putting them back gives the text again.
    wxString restored = wrapped;
    restored.Replace("\n", " ");
    EXPECT_EQ(restored, text);
    for (int width : lineWidths(label)) {
        EXPECT_LE(width, 140);
    }
    EXPECT_GE(lineWidths(label).size(), 3u);
    // A second paint finds it fitting and changes nothing.
    paint(label, 5);
    EXPECT_EQ(label->GetLabel(), wrapped);
}

TEST_F(LabelTest, AWordWiderThanTheControlIsBrokenInsideWithoutStopping)
{
    struct Row
    {
        char const* label;
        int width;
        wxString text;
    };
    std::vector<Row> const rows = {
        {"web address in a sentence", 140, "Visit https://www.swivelo.example/updates/and/more/plugins for updates."},
        {"single long word", 60, "Supercalifragilisticexpialidocious"},
        {"narrower than one character", 3, "abc def"},
        {"existing breaks kept", 100, "short\nhttps://www.swivelo.example/long/path\nend"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        hx::Label* label = multiLine(row.width, row.text);
        paint(label);
        wxString wrapped = label->GetLabel();
        // Nothing is lost: without the breaks (and with blanks for the
        // breaks made at blanks) the characters are the original ones.
        wxString squeezed = wrapped;
        squeezed.Replace("\n", "");
        wxString original = row.text;
        original.Replace("\n", "");
        original.Replace(" ", "");
        squeezed.Replace(" ", "");
        EXPECT_EQ(squeezed, original);
        std::vector<int> widths = lineWidths(label);
        wxStringTokenizer lines(wrapped, "\n", wxTOKEN_RET_EMPTY_ALL);
        for (int width : widths) {
            wxString line = lines.GetNextToken();
            // A line of one character may be wider than a tiny control.
            if (line.length() > 1) {
                EXPECT_LE(width, row.width) << line;
            }
        }
        delete label;
    }
}

TEST_F(LabelTest, ImageStatesFollowPointerAndActivity)
{
    auto* label = new hx::Label(&globals, editor.get(), frame, 10, 10, "x", fourStates().xpm(), 4, 11,
                                static_cast<wxAlignment>(0), -1, 0, 0, *wxWHITE, *wxRED, *wxBLUE, *wxGREEN, false);
    EXPECT_EQ(label->GetSize(), wxSize(40, 10));
    struct Step
    {
        char const* action;
        int frame;
        wxColour colour;
    };
    std::vector<Step> const steps = {
        {"enter", 1, *wxRED},    {"inactive", 3, *wxGREEN}, {"leave", 2, *wxBLUE},
        {"active", 0, *wxWHITE}, {"enter", 1, *wxRED},      {"leave", 0, *wxWHITE},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.action);
        std::string action = step.action;
        if (action == "enter" || action == "leave") {
            wxMouseEvent event(action == "enter" ? wxEVT_ENTER_WINDOW : wxEVT_LEAVE_WINDOW);
            event.SetEventObject(label);
            hxtest::send(label, event);
        } else {
            label->setActive(action == "active");
        }
        EXPECT_EQ(label->GetForegroundColour(), step.colour);
        wxColour expected = hxtest::frameColour(step.frame);
        // The pixel at (39, 9) lies right of any text: the frame's own colour.
        EXPECT_EQ(hxtest::pixelAt(label, 39, 9, expected), expected);
    }
}

TEST_F(LabelTest, ALabelWithASizeShowsTheBackgroundAndIgnoresValues)
{
    auto* label =
        new hx::Label(&globals, editor.get(), frame, 10, 10, 50, 14, "Speed", background().xpm(), 11,
                      static_cast<wxAlignment>(0), 7, 0, 0, *wxWHITE, wxNullColour, wxNullColour, wxNullColour, false);
    editor->registerAudioControl(label);
    editor->setParameter(7, 0.9f);
    EXPECT_EQ(label->GetLabel(), "Speed");
    // Inactive and pointer-over colours are invalid: nothing changes.
    label->setActive(false);
    EXPECT_EQ(label->GetForegroundColour(), *wxWHITE);
    EXPECT_EQ(hxtest::pixelAt(label, 49, 13, wxColour(30, 60, 90)), wxColour(30, 60, 90));
}

} // namespace
