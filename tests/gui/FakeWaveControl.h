#pragma once

#include "gui/control/AudioControl.h"

#include <string>
#include <vector>

namespace hxtest {

// Stands in for the waveform editor: the editor finds it by its type's name
// and passes the OpenGL view requests to it, which it records in the log.
class FakeWaveControl : public hx::AudioControl
{
public:
    FakeWaveControl(hx::Globals* globals, hx::AudioEditor* editor, wxWindow* parent, std::vector<std::string>* log)
        : hx::AudioControl(globals, editor, parent, 24, wxPoint(20, 24))
        , m_log(log)
    {
    }
    void ShowOpenGL(bool show) override { m_log->push_back(show ? "show" : "hide"); }
    void RefreshOpenGL() override { m_log->push_back("refresh"); }
    void MoveOpenGL(wxPoint) override { m_log->push_back("move"); }

private:
    std::vector<std::string>* m_log;
};

} // namespace hxtest
