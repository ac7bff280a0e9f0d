#pragma once

#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxDialog;
class wxPanel;
class wxWindow;

namespace hxtest {

class CheckLog;
class Script;
class TestHost;

// The editor in one host dialog, as a host that runs wxWidgets shows it: a
// dialog with an area of the editor's rectangle (in a colour the editor never
// paints) whose X window goes to effEditOpen, and a button of the host's
// below it. Checks: the editor's size and that it paints every pixel of its
// rectangle, a click past the about screen reaching it, closing leaving
// nothing in the host's window, reopening, and, when asked, a long drag of a
// waveform point during which the other controls keep showing.
class EditorDialogScript
{
public:
    enum Kind
    {
        Modal,
        Modeless
    };

    // host is made by an earlier step of the script. editorOpen tells the
    // host's tick whether to send the editor idle.
    EditorDialogScript(Kind kind, wxWindow* parent, std::unique_ptr<TestHost> const& host, CheckLog& log,
                       bool& editorOpen);
    ~EditorDialogScript();
    EditorDialogScript(EditorDialogScript const&) = delete;
    EditorDialogScript& operator=(EditorDialogScript const&) = delete;

    // Adds the steps: show the dialog, open, check, click, close, reopen
    // `reopenings` times, drag for dragMilliseconds (0: no drag), close and
    // take the dialog down.
    void addTo(Script& script, int reopenings, int dragMilliseconds);
    // Adds the steps of a careless host: it deletes its dialog with the
    // editor still open and sends effEditClose only afterwards; the editor
    // then opens and paints in a new dialog.
    void addHostDeletesOpenDialog(Script& script);

private:
    class ModalStart : public wxTimer
    {
    public:
        explicit ModalStart(EditorDialogScript& owner)
            : m_owner(owner)
        {
        }
        void Notify() override;

    private:
        EditorDialogScript& m_owner;
    };

    std::string name(std::string const& what) const;
    void makeDialog();
    void open(std::string const& when);
    void close(std::string const& when);
    void checkShown(std::string const& when);
    std::vector<uint32_t> pixels() const;
    void click(int x, int y);
    void addDrag(Script& script, int milliseconds);
    void addShowDialog(Script& script);
    void addDeleteDialog(Script& script);
    void addWaitPainted(Script& script);

    Kind m_kind;
    wxWindow* m_parent;
    std::unique_ptr<TestHost> const& m_host;
    CheckLog& m_log;
    bool& m_editorOpen;
    wxDialog* m_dialog = nullptr;
    wxPanel* m_area = nullptr;
    unsigned long m_window = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_modalRunning = false;
    bool m_modalEnded = false;
    bool m_modeNoted = false;
    ModalStart m_modalStart;
    std::vector<uint32_t> m_before;
    // Paint events of the host's area, under the editor.
    int m_areaPaints = 0;
};

} // namespace hxtest
