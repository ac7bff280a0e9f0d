/*
 * Tests hx::AudioControl through the test controls, inside a fixture that builds an editor wired
 * to a graph listener. LoggingMirrorGraph writes each automated parameter change into the same
 * call log that the test controls write to. That single log shows the order of the control's
 * setter calls and the graph's notifications. The tests cover placement, value conversions, how an
 * edit spreads, pointer warping, and the assertions that stop misuse.
 */
#include "gui/control/AudioControl.h"

#include "gui/AudioEditor.h"
#include "gui/EditorGraphFixture.h"
#include "gui/TestControls.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/utils.h>

#include <memory>

namespace {

using hxtest::CallLog;
using hxtest::entry;

// Stands in for the graph. It ignores every opcode except an automated parameter set, which it
// logs as a "graph" "automate" entry with the parameter index and value.
class LoggingMirrorGraph : public hx::OpcodeListener
{
public:
    explicit LoggingMirrorGraph(CallLog* log)
        : m_log(log)
    {
    }
    void onOpcode(hx::OpcodeEvent& event) override
    {
        if (event.opcode == hx::kEventOpcode_SetParameterAutomated) {
            m_log->push_back(entry("graph", "automate", event.index, event.value));
        }
    }

private:
    // Not owned: it points at the fixture's log, which outlives this listener.
    CallLog* m_log;
};

class AudioControlTest : public hxtest::EditorGraphFixture<LoggingMirrorGraph>
{
protected:
    // Places the fixture's frame at (40, 40) with a size of 200 x 150, big enough for the 100 x 80
    // control in the warp test.
    AudioControlTest()
        : EditorGraphFixture(wxPoint(40, 40), wxSize(200, 150))
    {
    }
};

TEST_F(AudioControlTest, IsAPanelWithTheControlStyleAtItsPosition)
{
    auto* control = new hxtest::PlainControl(&globals, editor.get(), frame, 3);
    editor->registerAudioControl(control);
    EXPECT_EQ(control->GetName(), "panel");
    EXPECT_EQ(control->GetParent(), frame);
    EXPECT_EQ(control->GetPosition(), wxPoint(3, 4));
    // The mask keeps only the traversal and border bits, so other flags the toolkit adds do not
    // fail the check.
    EXPECT_EQ(control->GetWindowStyleFlag() & (wxTAB_TRAVERSAL | wxBORDER_MASK), wxTAB_TRAVERSAL | wxNO_BORDER);
    EXPECT_EQ(control->getParameterId(), 3);
    EXPECT_EQ(control->getAudioEditor(), editor.get());
}

// The id 77 is never registered, yet the default conversions still pass the value through
// unchanged.
TEST_F(AudioControlTest, DefaultConversionsAreTheIdentityWhateverTheId)
{
    auto* control = new hxtest::PlainControl(&globals, editor.get(), frame, 5);
    editor->registerAudioControl(control);
    for (float v : {0.0f, 0.3f, 1.0f}) {
        EXPECT_EQ(control->getValueRastered(5, v), v);
        EXPECT_EQ(control->getValueNormalized(5, v), v);
        EXPECT_EQ(control->getValueRastered(77, v), v);
        EXPECT_EQ(control->getValueNormalized(v), v);
    }
}

TEST_F(AudioControlTest, ControlOverridingTheOwnFormsConvertsThroughThemInTheIdForm)
{
    // With the 8.0f given here, 0.5 rasters to 4.0 and 4.0 normalizes back to 0.5. The id forms
    // therefore route through the control's own overrides.
    auto* menu = new hxtest::OneValueControl(&globals, editor.get(), frame, 4, &log, "menu", 8.0f);
    editor->registerAudioControl(menu);
    EXPECT_EQ(menu->getValueRastered(4, 0.5f), 4.0f);
    EXPECT_EQ(menu->getValueNormalized(4, 4.0f), 0.5f);
}

TEST_F(AudioControlTest, EditWithAValueStoresItInTheControlBeforeTheGraph)
{
    auto* knob = new hxtest::OneValueControl(&globals, editor.get(), frame, 5, &log, "knob");
    editor->registerAudioControl(knob);
    // The expected log has the control's "set" twice, and both come before the graph hears the
    // value.
    knob->updateAudioEditor(0.25f);
    EXPECT_EQ(log, (CallLog{entry("knob", "set", 5, 0.25f), entry("knob", "set", 5, 0.25f),
                            entry("graph", "automate", 5, 0.25f)}));

    // The form without a value reads the control.
    log.clear();
    // Setting m_value directly writes nothing to the log. The form without a value then reads it
    // and sets it once before the graph entry.
    knob->m_value = 0.5f;
    knob->updateAudioEditor();
    EXPECT_EQ(log, (CallLog{entry("knob", "set", 5, 0.5f), entry("graph", "automate", 5, 0.5f)}));
}

TEST_F(AudioControlTest, EditOfAnotherIdUsesTheIdForms)
{
    auto* wave = new hxtest::ManyValueControl(&globals, editor.get(), frame, 24, &log, "wave");
    // One control is registered under 600 ids, 24 to 623. An edit of any of them, including the
    // control's own id 24, goes through the id forms.
    for (int id = 24; id < 624; ++id) {
        editor->registerAudioControl(id, wave);
    }
    wave->updateAudioEditor(100, 0.5f);
    EXPECT_EQ(log, (CallLog{entry("wave", "setId", 100, 0.5f), entry("wave", "setId", 100, 0.5f),
                            entry("graph", "automate", 100, 0.5f)}));
    log.clear();
    wave->updateAudioEditor(24, 0.75f);
    EXPECT_EQ(log, (CallLog{entry("wave", "setId", 24, 0.75f), entry("wave", "setId", 24, 0.75f),
                            entry("graph", "automate", 24, 0.75f)}));
}

TEST_F(AudioControlTest, WarpPointerMovesTheScreenPointerToTheClientPoint)
{
    auto* control = new hxtest::PlainControl(&globals, editor.get(), frame, 0);
    editor->registerAudioControl(control);
    control->SetSize(20, 30, 100, 80);
    frame->Show();
    // Waits until the frame has been placed on screen at a positive x, so that ClientToScreen
    // gives the final position.
    ASSERT_TRUE(hxtest::pumpUntil([&] { return control->IsShownOnScreen() && control->GetScreenPosition().x > 0; }));
    hxtest::pump();
    control->WarpPointer(7, 11);
    wxPoint expected = control->ClientToScreen(wxPoint(7, 11));
    // Warping the pointer is asynchronous, so this polls. The message shows where the pointer
    // actually ended up.
    EXPECT_TRUE(hxtest::pumpUntil([&] { return wxGetMousePosition() == expected; }))
        << "pointer at " << wxGetMousePosition().x << "," << wxGetMousePosition().y << ", expected " << expected.x
        << "," << expected.y;
}

using AudioControlDeathTest = AudioControlTest;

TEST_F(AudioControlDeathTest, ProgrammingErrorsStopWithTheirCondition)
{
    // Id -1 is a control without a parameter, and every parameter operation on it must assert with
    // that condition.
    auto* button = new hxtest::PlainControl(&globals, editor.get(), frame, -1);
    auto* plain = new hxtest::PlainControl(&globals, editor.get(), frame, 2);
    EXPECT_DEATH(button->beginEdit(), "failed assertion `m_parameterId >= 0'");
    EXPECT_DEATH(button->endEdit(), "failed assertion `m_parameterId >= 0'");
    EXPECT_DEATH(button->getParameterId(), "failed assertion `m_parameterId >= 0'");
    EXPECT_DEATH(button->setValue(0.5f), "failed assertion `m_parameterId >= 0'");
    EXPECT_DEATH(button->updateAudioEditor(0.5f), "failed assertion `m_parameterId >= 0'");
    EXPECT_DEATH(plain->setValue(0.5f), "failed assertion `false'");
    EXPECT_DEATH(plain->getValue(), "failed assertion `false'");
    // A control built with a null editor is refused at construction.
    EXPECT_DEATH(hxtest::PlainControl(&globals, nullptr, frame, 1), "failed assertion `audioEditor != 0'");
    delete button;
    delete plain;
}

} // namespace
