#pragma once

#include "gui/AudioEditor.h"
#include "gui/event/WaveControlListener.h"

#include <atomic>
#include <string>
#include <vector>

class wxFrame;
class wxNativeContainerWindow;
class wxPanel;

namespace hx {
class Plugin;
}

namespace hxtest {

// A small editor in place of the product's: one identity control registered
// for every host-settable parameter, a 499 x 669 panel kept in a hidden frame
// that moves into the host's window on open and counts its paints, and
// records of the information-line texts and waveform notices.
class StandInEditor : public hx::AudioEditor, public hx::WaveControlListener
{
public:
    static constexpr int WIDTH = 499;
    static constexpr int HEIGHT = 669;

    // Host user-interface thread (inside the factory).
    StandInEditor(hx::Globals* globals, hx::Plugin* graph);
    ~StandInEditor() override;

    // Host user-interface thread.
    bool open(void* nativeWindow) override;
    void close() override;

    // Any thread that sets a text through the Globals.
    void infoLabelChanged(wxString text) override;

    // Toolkit thread (through the editor bridge's idle) / dispatcher thread.
    void waveDisplayChanged() override;
    void pluginBypassed(bool bypassed) override;

    bool hasWindows() const { return m_frame != nullptr; }
    int paintCount() const { return m_paints.load(); }
    std::vector<std::string> infoTexts;
    int waveDisplayNotices = 0;
    int waveNoticesOffToolkitThread = 0;
    std::vector<bool> bypassNotices;

    // Every instance's paints land here too, for tests that only see the
    // effect record.
    static std::atomic<int> s_totalPaints;

private:
    bool m_toolkitEntered;
    wxFrame* m_frame;
    wxPanel* m_panel;
    wxNativeContainerWindow* m_container;
    bool m_open = false;
    std::atomic<int> m_paints;
};

} // namespace hxtest
