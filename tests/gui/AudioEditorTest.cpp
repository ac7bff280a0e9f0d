/*
 * Checks how AudioEditor passes parameter values between registered controls and the product
 * graph. EditorGraphFixture wires a real Plugin to the editor and adds a listener that writes the
 * graph's edit events into the same CallLog the test controls write to, so one log shows the order
 * of calls across objects. The tests cover fan-out order, which control converts values, ownership
 * when one control sits under many ids, ids with no control, visibility and activity, deletion,
 * and the assertions a missing graph or id triggers.
 */
#include "gui/AudioEditor.h"

#include "gui/EditorGraphFixture.h"
#include "gui/TestControls.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <memory>

namespace {

using hx::Plugin;
using hxtest::CallLog;
using hxtest::entry;
using hxtest::ManyValueControl;
using hxtest::OneValueControl;

// Parameter id shared by the one-value tests; several controls register under it to show the
// fan-out.
constexpr int kSpeedId = 5;
constexpr int kFirstPointId = Plugin::FIRST_POINT_PARAMETER;
// Point ids run from kFirstPointId to kFirstPointId + kPointIdCount - 1; the test below asserts
// the count is 600.
constexpr int kPointIdCount = Plugin::WAVE_COUNT * Plugin::PARAMETERS_PER_WAVE;

// Logs the graph's edit events into the controls' log, so that a test sees
// whether every control had the value before the host was told.
class LoggingOpcodeListener : public hx::OpcodeListener
{
public:
    explicit LoggingOpcodeListener(CallLog* log)
        : m_log(log)
    {
    }
    void onOpcode(hx::OpcodeEvent& event) override
    {
        // Indexed by event.opcode, so opcode 1 logs as "automate", 2 as "begin" and 3 as "end";
        // the entry has the controls' format so both sides compare in one CallLog.
        char const* names[] = {"?", "automate", "begin", "end"};
        m_log->push_back(entry("graph", names[event.opcode], event.index, event.value));
    }

private:
    CallLog* m_log;
};

using AudioEditorTest = hxtest::EditorGraphFixture<LoggingOpcodeListener>;

TEST_F(AudioEditorTest, KnobLabelAndDisplayUnderOneIdGetValuesInOrderAndConvertThroughTheKnob)
{
    // The scales 2, 4 and 8 differ, so a converted value shows which control did the conversion.
    auto* knob = new OneValueControl(&globals, editor.get(), frame, kSpeedId, &log, "knob", 2.0f);
    auto* label = new OneValueControl(&globals, editor.get(), frame, kSpeedId, &log, "label", 4.0f);
    auto* display = new OneValueControl(&globals, editor.get(), frame, kSpeedId, &log, "display", 8.0f);
    editor->registerAudioControl(knob);
    editor->registerAudioControl(label);
    editor->registerAudioControl(display);
    editor->registerAudioControl(label); // a second registration changes nothing

    // The expected log lists the controls in the order they were registered.
    graph.setParameter(kSpeedId, 0.3f);
    EXPECT_EQ(log, (CallLog{entry("knob", "set", kSpeedId, 0.3f), entry("label", "set", kSpeedId, 0.3f),
                            entry("display", "set", kSpeedId, 0.3f)}));
    // Three owned controls and three under the id, although the label was registered twice.
    EXPECT_EQ(editor->getOwnedControls().size(), 3u);
    EXPECT_EQ(editor->getAudioControls().at(kSpeedId).size(), 3u);

    // The knob scales by 2: the first registered control converts. Exact in
    // binary floating point (scaling by a power of two).
    EXPECT_EQ(editor->getParameterRastered(kSpeedId, 0.25f), 0.5f);
    // Normalizing divides by the knob's scale: 0.5 / 2 gives 0.25.
    EXPECT_EQ(editor->getParameterNormalized(kSpeedId, 0.5f), 0.25f);
}

TEST_F(AudioEditorTest, OneControlUnderSixHundredIdsIsOwnedOnceAndGetsEachId)
{
    int deleted = 0;
    // The destructor increments `deleted`, so the test can count how often the editor frees this
    // control.
    auto* wave = new ManyValueControl(&globals, editor.get(), frame, kFirstPointId, &log, "wave", &deleted);
    for (int id = kFirstPointId; id < kFirstPointId + kPointIdCount; ++id) {
        editor->registerAudioControl(id, wave);
    }
    // Registering again under an id the control already has adds no second entry: that id still
    // lists one control.
    editor->registerAudioControl(kFirstPointId, wave);
    ASSERT_EQ(kPointIdCount, 600);
    EXPECT_EQ(editor->getOwnedControls().size(), 1u);
    EXPECT_EQ(editor->getAudioControls().size(), 600u);
    EXPECT_EQ(editor->getAudioControls().at(kFirstPointId).size(), 1u);

    struct Row
    {
        int id;
        float value;
    };
    // The own id goes through setValue(float), whose default forwards to the
    // id form; the others reach the id form directly. Y and Type ids included.
    Row const rows[] = {{kFirstPointId, 0.5f}, {kFirstPointId + 1, 0.75f}, {100, 0.5f}, {623, 0.25f}};
    for (Row const& row : rows) {
        log.clear();
        graph.setParameter(row.id, row.value);
        // ManyValueControl overrides only the id form of setValue, so each row, its own id
        // included, logs "setId" with the id that was routed.
        EXPECT_EQ(log, CallLog{entry("wave", "setId", row.id, row.value)}) << row.id;
        // The waveform control converts by identity.
        EXPECT_EQ(editor->getParameterRastered(row.id, 0.3f), 0.3f) << row.id;
        EXPECT_EQ(editor->getParameterNormalized(row.id, 0.3f), 0.3f) << row.id;
    }

    // The control sits under 600 ids but appears once in the owned list, so it is deleted exactly
    // once.
    editor.reset();
    EXPECT_EQ(deleted, 1);
}

TEST_F(AudioEditorTest, ReservedIdsHaveNoControlsAndReadAsZero)
{
    auto* knob = new OneValueControl(&globals, editor.get(), frame, kSpeedId, &log, "knob");
    editor->registerAudioControl(knob);
    // Reserved ids start at 6, just past kSpeedId, and have no control, so the graph's value
    // reaches nothing and both conversions give 0.
    for (int id = 6; id < 6 + Plugin::RESERVED_PARAMETER_COUNT; ++id) {
        graph.setParameter(id, 0.7f);
        EXPECT_EQ(editor->getParameterNormalized(id, 0.7f), 0.0f) << id;
        // A host id without a control is refused as 0, never asserted.
        EXPECT_EQ(editor->getParameterRastered(id, 0.7f), 0.0f) << id;
        editor->setVisible(id, false);
        editor->setActive(id, false);
        EXPECT_EQ(editor->getParameterNormalized(id, 0.7f), 0.0f) << id;
    }
    // Ids the host may send but that do not exist at all.
    for (int id : {-1, Plugin::PARAMETER_COUNT, 1 << 30}) {
        // Called on the editor directly, with ids below 0 and at or past PARAMETER_COUNT.
        editor->setParameter(id, 0.7f);
        EXPECT_EQ(editor->getParameterRastered(id, 0.7f), 0.0f) << id;
    }
    // Nothing was logged: no control got a value or an inactive call for any of these ids.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(editor->getAudioControls().size(), 1u);
}

TEST_F(AudioEditorTest, EditFromAControlReachesEveryControlBeforeTheHostIsTold)
{
    auto* knob = new OneValueControl(&globals, editor.get(), frame, kSpeedId, &log, "knob");
    auto* display = new OneValueControl(&globals, editor.get(), frame, kSpeedId, &log, "display");
    editor->registerAudioControl(knob);
    editor->registerAudioControl(display);

    // Emulates a user drag: begin, one value, end. The expected log has both controls at 0.25
    // before the graph logs "automate", and begin and end carry value 0.
    knob->beginEdit();
    knob->updateAudioEditor(0.25f);
    knob->endEdit();

    EXPECT_EQ(log, (CallLog{entry("graph", "begin", kSpeedId, 0.0f), entry("knob", "set", kSpeedId, 0.25f),
                            entry("knob", "set", kSpeedId, 0.25f), entry("display", "set", kSpeedId, 0.25f),
                            entry("graph", "automate", kSpeedId, 0.25f), entry("graph", "end", kSpeedId, 0.0f)}));
    EXPECT_EQ(display->m_value, 0.25f);
}

TEST_F(AudioEditorTest, VisibilityAndActivityGoToEveryControlOfTheId)
{
    auto* knob = new OneValueControl(&globals, editor.get(), frame, kSpeedId, &log, "knob");
    auto* label = new OneValueControl(&globals, editor.get(), frame, kSpeedId, &log, "label");
    // Registered under id 0, so it shows that visibility changes only the controls of the id
    // given.
    auto* other = new OneValueControl(&globals, editor.get(), frame, 0, &log, "other");
    editor->registerAudioControl(knob);
    editor->registerAudioControl(label);
    editor->registerAudioControl(other);

    editor->setVisible(kSpeedId, false);
    EXPECT_FALSE(knob->IsShown());
    EXPECT_FALSE(label->IsShown());
    EXPECT_TRUE(other->IsShown());
    editor->setVisible(kSpeedId, true);
    EXPECT_TRUE(knob->IsShown());
    EXPECT_TRUE(label->IsShown());

    editor->setActive(kSpeedId, false);
    // Only setActive writes to the log, so the setVisible calls above leave no entries. The two
    // entries come in registration order.
    EXPECT_EQ(log, (CallLog{"knob:inactive", "label:inactive"}));
}

TEST_F(AudioEditorTest, DestructionDeletesEveryOwnedControlOnce)
{
    int deleted = 0;
    auto* a = new OneValueControl(&globals, editor.get(), frame, 0, &log, "a", 1.0f, &deleted);
    auto* b = new OneValueControl(&globals, editor.get(), frame, 1, &log, "b", 1.0f, &deleted);
    editor->registerAudioControl(a);
    editor->registerAudioControl(b);
    // A second id for `a` does not make it owned twice, so two deletions are expected, not three.
    editor->registerAudioControl(2, a);
    editor.reset();
    EXPECT_EQ(deleted, 2);
    // Both controls were children of the frame; none are left after the editor is destroyed.
    EXPECT_EQ(frame->GetChildren().GetCount(), 0u);
}

using AudioEditorDeathTest = AudioEditorTest;

TEST_F(AudioEditorDeathTest, ProgrammingErrorsStopWithTheirCondition)
{
    // Has no graph set, so each call that must reach the graph stops on its assertion.
    hx::AudioEditor unwired(&globals);
    EXPECT_DEATH(unwired.setParameterAutomated(kSpeedId, 0.5f), "failed assertion `m_audioGraph != 0'");
    EXPECT_DEATH(unwired.beginEdit(kSpeedId), "failed assertion `m_audioGraph != 0'");
    EXPECT_DEATH(unwired.endEdit(kSpeedId), "failed assertion `m_audioGraph != 0'");
    EXPECT_DEATH(unwired.setAudioGraph(nullptr), "failed assertion `audioGraph != 0'");
    // Id -1, so registering it by its own id fails the id assertion.
    auto* button = new hxtest::PlainControl(&globals, editor.get(), frame, -1);
    EXPECT_DEATH(editor->registerAudioControl(button), "failed assertion `m_parameterId >= 0'");
    // Listed under an id by hand, a control without an id stops the fan-out.
    editor->registerAudioControl(7, button);
    // The fan-out for id 7 reaches the button, whose own id is still -1.
    EXPECT_DEATH(editor->setParameter(7, 0.5f), "failed assertion `m_parameterId >= 0'");
}

} // namespace
