#include "support/wxhost/EditorDialogScript.h"

#include "support/TestHost.h"
#include "support/wxhost/CheckLog.h"
#include "support/wxhost/Script.h"
#include "support/wxhost/WindowPixels.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace hxtest {

namespace {

// The host's own colour under the editor, which the editor never paints.
constexpr uint32_t kHostColour = 0xFF00FF;
// A strip along the bottom and the right edge that a shrunk editor leaves
// unpainted (black or the host's colour).
constexpr int kBottomStrip = 25;
constexpr int kRightStrip = 2;
// The longest a step waits for the editor to paint.
constexpr int kPaintMilliseconds = 5000;

struct Area
{
    int x, y, width, height;
};

// Regions of the editor, in its own coordinates: the waveform buttons, the
// two menus beside the rate knob, the information line, and the middle of
// the waveform view, where a press adds a point and drags it.
Area const kButtons = {314, 28, 54, 150};
Area const kMenus = {340, 307, 24, 40};
Area const kInfoLine = {320, 479, 140, 80};
int const kDragX = 156;
int const kDragY = 329;

// The share of pixels of the area that differ between two pictures of the
// same size (width pixels a row).
double changed(std::vector<uint32_t> const& a, std::vector<uint32_t> const& b, int width, Area const& area)
{
    if (a.size() != b.size() || a.empty()) {
        return 1.0;
    }
    int differ = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            std::size_t const i = static_cast<std::size_t>(y) * width + x;
            differ += a[i] != b[i] ? 1 : 0;
        }
    }
    return static_cast<double>(differ) / (area.width * area.height);
}

std::string percent(double share)
{
    return std::to_string(static_cast<int>(share * 1000.0 + 0.5) / 10.0).substr(0, 5) + " %";
}

} // namespace

void EditorDialogScript::ModalStart::Notify()
{
    m_owner.m_modalRunning = true;
    m_owner.m_dialog->ShowModal();
    m_owner.m_modalRunning = false;
    m_owner.m_modalEnded = true;
}

EditorDialogScript::EditorDialogScript(Kind kind, wxWindow* parent, std::unique_ptr<TestHost> const& host,
                                       CheckLog& log, bool& editorOpen)
    : m_kind(kind)
    , m_parent(parent)
    , m_host(host)
    , m_log(log)
    , m_editorOpen(editorOpen)
    , m_modalStart(*this)
{
}

EditorDialogScript::~EditorDialogScript()
{
    delete m_dialog;
}

std::string EditorDialogScript::name(std::string const& what) const
{
    return std::string(m_kind == Modal ? "modal" : "modeless") + " dialog: " + what;
}

void EditorDialogScript::makeDialog()
{
    hx::ERect* rect = nullptr;
    m_host->dispatch(hx::effEditGetRect, 0, 0, &rect);
    m_width = rect != nullptr ? rect->right - rect->left : 0;
    m_height = rect != nullptr ? rect->bottom - rect->top : 0;
    m_log.check(m_width == 499 && m_height == 669, name("the editor's rectangle is 499 x 669"),
                std::to_string(m_width) + " x " + std::to_string(m_height));
    m_dialog =
        new wxDialog(m_parent, wxID_ANY, m_kind == Modal ? "Effect (modal)" : "Effect (modeless)", wxPoint(40, 20));
    m_area = new wxPanel(m_dialog, wxID_ANY, wxPoint(0, 0), wxSize(m_width, m_height));
    m_area->SetBackgroundColour(wxColour(0xFF, 0x00, 0xFF));
    // The host's window is drawn with the editor inside it: its paints count
    // the editor's repaints too.
    m_area->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        ++m_areaPaints;
        event.Skip();
    });
    new wxButton(m_dialog, wxID_CANCEL, "Close", wxPoint(8, m_height + 8));
    m_dialog->SetClientSize(m_width, m_height + 48);
}

void EditorDialogScript::open(std::string const& when)
{
    m_window = WindowPixels::nativeWindow(m_area);
    intptr_t const opened =
        m_host->dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(m_window)));
    m_editorOpen = opened == 1;
    m_log.check(opened == 1, name(when + ": effEditOpen answers 1"), std::to_string(opened));
}

void EditorDialogScript::close(std::string const& when)
{
    m_host->dispatch(hx::effEditClose);
    m_editorOpen = false;
    // Drawn from the host's loop; the windows are checked on the next step.
    (void)when;
}

std::vector<uint32_t> EditorDialogScript::pixels() const
{
    return WindowPixels::read(m_window, m_width, m_height);
}

void EditorDialogScript::checkShown(std::string const& when)
{
    int width = 0;
    int height = 0;
    std::string how;
    wxWindowList const& joined = m_area->GetChildren();
    std::vector<unsigned long> const wrapped = WindowPixels::children(m_window);
    if (!joined.empty()) {
        how = "a toolkit child of the host's window";
        wxWindow* const editor = joined.front();
        width = editor->GetSize().x;
        height = editor->GetSize().y;
        if (editor->GetPosition() != wxPoint(0, 0)) {
            how += " at " + std::to_string(editor->GetPosition().x) + "," + std::to_string(editor->GetPosition().y);
        }
    } else if (wrapped.size() == 1) {
        how = "an X window of its own inside the host's";
        WindowPixels::size(wrapped.front(), width, height);
    } else {
        how = std::to_string(wrapped.size()) + " X windows inside the host's";
    }
    if (!m_modeNoted) {
        m_log.note(name("the editor is " + how));
        m_modeNoted = true;
    }
    m_log.check(width == m_width && height == m_height && joined.size() <= 1, name(when + ": the editor is 499 x 669"),
                std::to_string(width) + " x " + std::to_string(height) + " (" + how + ")");

    std::vector<uint32_t> const shown = pixels();
    if (!m_log.check(shown.size() == static_cast<std::size_t>(m_width) * m_height, name(when + ": read back"))) {
        return;
    }
    int hostColour = 0;
    int blankEdge = 0;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            uint32_t const pixel = shown[static_cast<std::size_t>(y) * m_width + x];
            hostColour += pixel == kHostColour ? 1 : 0;
            bool const edge = y >= m_height - kBottomStrip || x >= m_width - kRightStrip;
            blankEdge += edge && (pixel == 0 || pixel == kHostColour) ? 1 : 0;
        }
    }
    m_log.check(hostColour == 0, name(when + ": the editor paints its whole rectangle"),
                std::to_string(hostColour) + " pixels show the host's colour");
    m_log.check(blankEdge == 0, name(when + ": the bottom and right edges are painted"),
                std::to_string(blankEdge) + " blank pixels along the edges");
}

void EditorDialogScript::click(int x, int y)
{
    wxUIActionSimulator simulator;
    simulator.MouseMove(m_area->ClientToScreen(wxPoint(x, y)));
    simulator.MouseClick();
}

void EditorDialogScript::addShowDialog(Script& script)
{
    script.then([this]() {
        m_modalEnded = false;
        makeDialog();
        if (m_kind == Modal) {
            m_modalStart.StartOnce(1);
        } else {
            m_dialog->Show();
        }
    });
    script.add([this]() {
        return m_dialog->IsShown() && gtk_widget_get_mapped(m_dialog->GetHandle()) &&
               (m_kind == Modeless || m_modalRunning);
    });
    script.wait(300);
}

// Hosts take their dialog down right after the editor's close (or, when
// careless, with the editor still open).
void EditorDialogScript::addDeleteDialog(Script& script)
{
    script.then([this]() {
        if (m_kind == Modal) {
            m_dialog->EndModal(wxID_OK);
        }
    });
    script.add([this]() { return m_kind == Modeless || m_modalEnded; });
    script.then([this]() {
        delete m_dialog;
        m_dialog = nullptr;
        m_area = nullptr;
    });
    script.wait(200);
}

// After an open: until the editor covers the host's colour, then a little
// longer for the rest of its windows.
void EditorDialogScript::addWaitPainted(Script& script)
{
    script.wait(200);
    script.waitUntil(
        [this]() {
            std::vector<uint32_t> const shown = pixels();
            return !shown.empty() && std::find(shown.begin(), shown.end(), kHostColour) == shown.end();
        },
        kPaintMilliseconds);
    script.wait(200);
}

void EditorDialogScript::addHostDeletesOpenDialog(Script& script)
{
    addShowDialog(script);
    script.then([this]() { open("before the host deletes its dialog"); });
    script.wait(400);
    addDeleteDialog(script);
    script.then([this]() { close("after the host deleted its dialog"); });
    addShowDialog(script);
    script.then([this]() { open("in a new dialog"); });
    addWaitPainted(script);
    script.then([this]() {
        checkShown("in a new dialog after the host deleted the open one");
        close("in a new dialog");
    });
    script.wait(200);
    addDeleteDialog(script);
}

void EditorDialogScript::addTo(Script& script, int reopenings, int dragMilliseconds)
{
    addShowDialog(script);
    script.then([this]() { open("first open"); });
    addWaitPainted(script);
    script.then([this]() {
        checkShown("first open");
        m_before = pixels();
        click(m_width / 2, m_height / 2);
    });
    script.waitUntil(
        [this]() {
            return changed(m_before, pixels(), m_width, Area{0, 0, m_width, m_height}) > 0.05;
        },
        kPaintMilliseconds);
    script.wait(200);
    script.then([this]() {
        double const share = changed(m_before, pixels(), m_width, Area{0, 0, m_width, m_height});
        m_log.check(share > 0.05, name("a click past the about screen reaches the editor"),
                    percent(share) + " of the editor changed");
        close("first close");
    });
    script.wait(300);
    auto checkEmpty = [this](std::string const& when) {
        std::size_t const toolkitChildren = m_area != nullptr ? m_area->GetChildren().size() : 0;
        std::size_t const xChildren = WindowPixels::children(m_window).size();
        m_log.check(toolkitChildren == 0 && xChildren == 0, name(when + ": nothing of the editor is left inside"),
                    std::to_string(toolkitChildren) + " toolkit and " + std::to_string(xChildren) + " X windows left");
    };
    script.then([checkEmpty]() { checkEmpty("first close"); });
    for (int i = 1; i <= reopenings; ++i) {
        std::string const when = "reopening " + std::to_string(i);
        script.then([this, when]() { open(when); });
        addWaitPainted(script);
        script.then([this, when]() {
            checkShown(when);
            close(when);
        });
        script.wait(300);
        script.then([checkEmpty, when]() { checkEmpty(when); });
    }
    if (dragMilliseconds > 0) {
        addDrag(script, dragMilliseconds);
    }
    addDeleteDialog(script);
}

// A press in the waveform view adds a point and drags it; the pointer then
// moves for `milliseconds` before the release. Near the start and the end of
// the drag the waveform buttons and the menus must look as before it, and the
// information line must show the drag's read-out.
void EditorDialogScript::addDrag(Script& script, int milliseconds)
{
    script.then([this]() { open("before the drag"); });
    addWaitPainted(script);
    script.then([this]() { click(m_width / 2, m_height / 2); });
    script.wait(1000);
    auto before = std::make_shared<std::vector<uint32_t>>();
    auto started = std::make_shared<std::chrono::steady_clock::time_point>();
    auto samples = std::make_shared<std::vector<std::vector<uint32_t>>>();
    script.then([this, before, started]() {
        *before = pixels();
        wxUIActionSimulator simulator;
        simulator.MouseMove(m_area->ClientToScreen(wxPoint(kDragX, kDragY)));
        simulator.MouseDown();
        *started = std::chrono::steady_clock::now();
    });
    auto step = std::make_shared<int>(0);
    script.add([this, started, samples, step, milliseconds]() {
        auto const elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *started).count();
        // Up and down across the view, a few pixels a tick, as a hand moves.
        int const phase = (*step)++ % 80;
        int const dy = phase < 40 ? phase * 3 - 60 : (80 - phase) * 3 - 60;
        wxUIActionSimulator simulator;
        simulator.MouseMove(m_area->ClientToScreen(wxPoint(kDragX + 10, kDragY + dy)));
        if ((samples->empty() && elapsed >= 400) || (samples->size() == 1 && elapsed >= milliseconds - 200)) {
            samples->push_back(pixels());
        }
        return elapsed >= milliseconds;
    });
    // Held still, the point asks for no repaint: nothing that a frame draws
    // may ask for the next frame.
    script.then([this]() { m_areaPaints = 0; });
    script.wait(1000);
    script.then([this]() {
        m_log.check(m_areaPaints <= 5, name("a point held still for 1 s: the host's window repaints at most 5 times"),
                    std::to_string(m_areaPaints) + " repaints");
    });
    script.then([this, before, samples, milliseconds]() {
        wxUIActionSimulator simulator;
        simulator.MouseUp();
        for (std::size_t i = 0; i < samples->size(); ++i) {
            std::string const when =
                i == 0 ? "0.4 s into a drag" : std::to_string(milliseconds / 1000.0).substr(0, 3) + " s into a drag";
            double const buttons = changed(*before, (*samples)[i], m_width, kButtons);
            double const menus = changed(*before, (*samples)[i], m_width, kMenus);
            double const info = changed(*before, (*samples)[i], m_width, kInfoLine);
            m_log.check(buttons < 0.1 && menus < 0.1, name(when + ": the waveform buttons and menus still show"),
                        "buttons " + percent(buttons) + ", menus " + percent(menus) + " changed");
            m_log.check(info > 0.01, name(when + ": the information line shows the read-out"),
                        percent(info) + " of it changed");
        }
        m_log.check(samples->size() == 2, name("the drag was sampled twice"));
    });
    script.wait(400);
    script.then([this]() { close("after the drag"); });
    script.wait(300);
}

} // namespace hxtest
