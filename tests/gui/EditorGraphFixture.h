#pragma once

#include "gui/AudioEditor.h"
#include "gui/TestControls.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <memory>

namespace hxtest {

// A real product graph wired to an editor as the plug-in constructor wires
// them; the controls live in a hidden frame. `Listener` is built on the log
// and hears the graph's edit events, so that a test sees in one log whether
// every control had the value before the host was told.
template <typename Listener>
class EditorGraphFixture : public ::testing::Test
{
protected:
    explicit EditorGraphFixture(wxPoint position = wxDefaultPosition, wxSize size = wxDefaultSize)
        : frame(new wxFrame(nullptr, wxID_ANY, "test", position, size))
        , graph(&globals)
        , editor(new hx::AudioEditor(&globals))
        , listener(&log)
    {
        graph.setAudioEditor(editor.get());
        editor->setAudioGraph(&graph);
        graph.addOpcodeListener(&listener);
    }
    ~EditorGraphFixture() override
    {
        editor.reset();
        frame->Destroy();
        pump();
    }

    hx::Globals globals;
    wxFrame* frame;
    hx::Plugin graph;
    std::unique_ptr<hx::AudioEditor> editor;
    CallLog log;
    Listener listener;
};

} // namespace hxtest
