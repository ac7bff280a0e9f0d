/*
 * Tests the info line's permanent text, its temporary text, and the revert that brings the
 * permanent text back. Each is exercised both when called directly and through the editor's
 * info-label methods. Each sequence in the table runs on the same label after clearing it. The
 * test then checks the shown text and the text saved for a revert. A left or right mouse release
 * on the line blanks it to a single space.
 */
#include "gui/control/InfoLabel.h"

#include "gui/control/ControlTestFixture.h"

#include <gtest/gtest.h>

namespace {

hxtest::TestImage const& background()
{
    // A solid one-colour background the size of the frame, static so its arrays outlive the label.
    static hxtest::TestImage const image(320, 240, {wxColour(30, 60, 90)}, [](int, int) { return 0; });
    return image;
}

class InfoLabelTest : public hxtest::ControlTest
{
protected:
    InfoLabelTest()
    {
        line = new hx::InfoLabel(&globals, editor.get(), frame, 5, 5, 300, 40, "", background().xpm(), 13,
                                 static_cast<wxAlignment>(0), *wxWHITE, false);
        editor->setInfoLabel(line);
    }
    hx::InfoLabel* line = nullptr;
};

// The lower-case kinds 'p', 't' and 'r' do what 'P', 'T' and 'R' do, but through the editor's
// listener methods.
struct Op
{
    char kind; // 'P' permanent, 'T' temporary, 'R' revert, 'C' click (left up), 'D' right-button click
    char const* text;
};

struct Sequence
{
    char const* label;
    std::vector<Op> ops;
    char const* shown;
    char const* saved;
};

TEST_F(InfoLabelTest, SequenceTable)
{
    // The saved text holds the permanent text only while a temporary one is shown, and it is empty
    // after a revert. A second temporary text keeps the first saved text. A permanent text set
    // while a temporary one is shown is what the revert leaves. A temporary text over an empty
    // permanent text is not reverted, while one over the blanked " " is.
    std::vector<Sequence> const sequences = {
        {"two temporaries, one revert", {{'P', "perm"}, {'T', "a"}, {'T', "b"}, {'R', ""}}, "perm", ""},
        {"temporary shown", {{'P', "perm"}, {'T', "a"}}, "a", "perm"},
        {"permanent over a temporary survives the revert",
         {{'P', "perm"}, {'T', "a"}, {'P', "new"}, {'R', ""}},
         "new",
         ""},
        {"revert without temporary", {{'P', "perm"}, {'R', ""}}, "perm", ""},
        {"temporary over an empty line stays", {{'P', ""}, {'T', "a"}, {'R', ""}}, "a", ""},
        {"click blanks, revert then does nothing", {{'P', "perm"}, {'T', "a"}, {'C', ""}, {'R', ""}}, " ", ""},
        {"right click blanks too", {{'P', "perm"}, {'D', ""}}, " ", ""},
        {"blank line reverts to its blank", {{'C', ""}, {'T', "a"}, {'R', ""}}, " ", ""},
        {"through the editor's listener", {{'p', "perm"}, {'t', "a"}, {'t', "b"}, {'r', ""}}, "perm", ""},
    };
    for (Sequence const& sequence : sequences) {
        SCOPED_TRACE(sequence.label);
        // Clears the label between sequences, so each sequence starts from an empty permanent
        // text.
        line->SetLabel("");
        for (Op const& op : sequence.ops) {
            switch (op.kind) {
            case 'P':
                line->SetLabel(op.text);
                break;
            case 'T':
                line->showTempText(op.text);
                break;
            case 'R':
                line->revertTempText();
                break;
            case 'p':
                editor->infoLabelChanged(op.text);
                break;
            case 't':
                editor->infoLabelShowTempText(op.text);
                break;
            case 'r':
                editor->infoLabelRevertTempText();
                break;
            case 'C':
            case 'D': {
                wxMouseEvent up(op.kind == 'C' ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP);
                up.SetEventObject(line);
                hxtest::send(line, up);
                break;
            }
            }
        }
        EXPECT_EQ(line->GetLabel(), sequence.shown);
        EXPECT_EQ(line->getSavedText(), sequence.saved);
    }
}

TEST_F(InfoLabelTest, AnEditorWithoutALineIgnoresTexts)
{
    // With no line set, the editor's three info-label calls must leave the label it had before
    // unchanged.
    editor->setInfoLabel(nullptr);
    editor->infoLabelChanged("x");
    editor->infoLabelShowTempText("y");
    editor->infoLabelRevertTempText();
    EXPECT_EQ(line->GetLabel(), "");
    delete line;
}

} // namespace
