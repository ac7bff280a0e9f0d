#pragma once

// A waveform control wired to the real product graph and an editor as the
// product wires them, in a shown frame, with a view whose pointer is scripted.

#include "gui/AudioEditor.h"
#include "gui/control/WaveControl.h"
#include "gui/control/WaveControlGlCanvasFactory.h"
#include "gui/control/WaveControlGlCanvasRotated.h"
#include "platform/pointer/PointerLayers.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"
#include "support/gui/FakePointerLayer.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <GL/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hxtest {

constexpr int kFirstPointId = hx::Plugin::FIRST_POINT_PARAMETER;

// What the scripted views share with the test.
struct ViewScript
{
    wxPoint position{0, 0};
    std::vector<wxPoint> warps;
    // Null: the renderer's own string.
    char const* vendor = nullptr;
    bool nullVendor = false;
    bool injectGlError = false;
    // Every error read reports this flag (a lost context); 0 reads the real one.
    unsigned int stickyGlError = 0;
    int glErrorReads = 0;
    // When set, drawn in place of the view's own drawing order.
    std::function<void()> drawInstead;
};

// A view whose pointer position comes from the script and whose warps are
// recorded (and move the scripted pointer, as a real warp does). Positions are
// in model coordinates, so the same script drives both forms.
template <class Base>
class ScriptedCanvas : public Base
{
public:
    ScriptedCanvas(ViewScript* script, hx::WaveControl* model, int const* attribs, wxSize size)
        : Base(model, model, -1, attribs, wxDefaultPosition, size, 0, "GLCanvas", wxNullPalette)
        , m_script(script)
    {
    }
    wxPoint getMousePosition() override { return m_script->position; }
    void warpPointer(int x, int y) override
    {
        m_script->warps.emplace_back(x, y);
        m_script->position = wxPoint(x, y);
    }
    void drawElements() override
    {
        if (m_script->drawInstead) {
            m_script->drawInstead();
        } else {
            Base::drawElements();
        }
        if (m_script->injectGlError) {
            glEnable(0x7fff);
        }
    }

protected:
    char const* getGlVendor() override
    {
        if (m_script->nullVendor) {
            return nullptr;
        }
        return m_script->vendor != nullptr ? m_script->vendor : Base::getGlVendor();
    }
    unsigned int readGlError() override
    {
        ++m_script->glErrorReads;
        return m_script->stickyGlError != 0 ? m_script->stickyGlError : Base::readGlError();
    }

private:
    ViewScript* m_script;
};

class ScriptedCanvasFactory : public hx::WaveControlGlCanvasFactory
{
public:
    explicit ScriptedCanvasFactory(ViewScript* script)
        : m_script(script)
    {
    }
    hx::WaveControlGlCanvas* createCanvas(hx::WaveControl* model, bool rotated, int const* attribs,
                                          wxSize size) override
    {
        ++created;
        if (rotated) {
            return new ScriptedCanvas<hx::WaveControlGlCanvasRotated>(m_script, model, attribs, size);
        }
        return new ScriptedCanvas<hx::WaveControlGlCanvas>(m_script, model, attribs, size);
    }
    int created = 0;

private:
    ViewScript* m_script;
};

// Counts the control's repaints.
class CountingWaveControl : public hx::WaveControl
{
public:
    using hx::WaveControl::WaveControl;
    int repaints = 0;

protected:
    void repaint() override
    {
        ++repaints;
        hx::WaveControl::repaint();
    }
};

// The product's control: id base 24, 610 x 272, value range 0..1, rotated.
class WaveControlFixture : public ::testing::Test
{
protected:
    explicit WaveControlFixture(bool rotated = true)
        : frame(new wxFrame(nullptr, wxID_ANY, "wave", wxPoint(0, 0), wxSize(700, 700)))
        , graph(&globals)
        , editor(new hx::AudioEditor(&globals))
        , factory(&script)
    {
        previousPointerLayer = hx::PointerLayers::install(&pointer);
        globals.setInfoLabelListener(&info);
        graph.setAudioEditor(editor.get());
        editor->setAudioGraph(&graph);
        graph.addOpcodeListener(&opcodes);
        control = new CountingWaveControl(&globals, editor.get(), frame, kFirstPointId, 20, 24, 610, 272, false, 0.0f,
                                          1.0f, rotated, false, &factory);
        for (int i = 0; i < hx::Plugin::WAVE_COUNT * hx::Plugin::PARAMETERS_PER_WAVE; ++i) {
            editor->registerAudioControl(kFirstPointId + i, control);
        }
        for (int w = 0; w < hx::Plugin::WAVE_COUNT; ++w) {
            control->setSignal(w, graph.getWaveSignalForGui(w), graph.getWaveSignalForGuiSamples(w));
        }
    }
    ~WaveControlFixture() override
    {
        editor.reset();
        frame->Destroy();
        pump();
        hx::PointerLayers::install(previousPointerLayer);
    }

    void showFrame()
    {
        frame->Show();
        EXPECT_TRUE(pumpUntil([&] { return view()->IsShownOnScreen(); }));
        pump();
    }

    // Puts a point into the graph (and through the mirror into the control)
    // without going through an edit.
    void putPoint(int wave, int point, float x, float y, int type)
    {
        int const id = kFirstPointId + 60 * wave + 3 * point;
        graph.setParameter(id, x);
        graph.setParameter(id + 1, y);
        graph.setParameter(id + 2, 0.25f * static_cast<float>(type));
    }
    float graphValue(int id) { return graph.getParameter(id)->getPort()->getValue(); }
    float graphX(int wave, int point) { return graphValue(kFirstPointId + 60 * wave + 3 * point); }
    float graphY(int wave, int point) { return graphValue(kFirstPointId + 60 * wave + 3 * point + 1); }
    float graphType(int wave, int point) { return graphValue(kFirstPointId + 60 * wave + 3 * point + 2); }

    // The edits seen by the graph's listener since the last call, as
    // (id, value) of the automate events; checks that each is framed by its
    // own begin and end.
    std::vector<std::pair<int, float>> takeEdits()
    {
        std::vector<std::pair<int, float>> edits;
        auto const& events = opcodes.events;
        EXPECT_EQ(events.size() % 3, 0u);
        for (size_t i = 0; i + 2 < events.size(); i += 3) {
            EXPECT_EQ(events[i].opcode, hx::kEventOpcode_BeginEdit);
            EXPECT_EQ(events[i + 1].opcode, hx::kEventOpcode_SetParameterAutomated);
            EXPECT_EQ(events[i + 2].opcode, hx::kEventOpcode_EndEdit);
            EXPECT_EQ(events[i].index, events[i + 1].index);
            EXPECT_EQ(events[i + 2].index, events[i + 1].index);
            edits.emplace_back(events[i + 1].index, events[i + 1].value);
        }
        opcodes.events.clear();
        return edits;
    }

    hx::WaveControlGlCanvas* view() { return control->getGlCanvas(); }

    hx::Globals globals;
    wxFrame* frame;
    hx::Plugin graph;
    std::unique_ptr<hx::AudioEditor> editor;
    RecordingOpcodeListener opcodes;
    RecordingInfoLabel info;
    ViewScript script;
    // Counts the view's hides and shows of the pointer.
    FakePointerLayer pointer;
    hx::PointerLayer* previousPointerLayer = nullptr;
    ScriptedCanvasFactory factory;
    CountingWaveControl* control = nullptr;
};

} // namespace hxtest
