#pragma once

#include "audio/base/AudioGraph.h"
#include "gui/AudioEditor.h"
#include "shared/Globals.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/utils.h>

// Xlib last: its macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Colours print as their RGB in failure messages (found by argument lookup).
inline void PrintTo(wxColour const& colour, std::ostream* os)
{
    *os << "rgb(" << int(colour.Red()) << "," << int(colour.Green()) << "," << int(colour.Blue()) << ")";
}

namespace hxtest {

// An XPM image built in memory: width x height pixels, each the palette
// colour its function picks. Two characters per pixel, so up to 4096
// colours. The arrays live as long as the object (the bitmap cache keys on
// their address, so keep the object alive for the whole test program).
class TestImage
{
public:
    TestImage(int width, int height, std::vector<wxColour> palette, std::function<int(int x, int y)> colourOf)
    {
        char const* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        auto code = [digits](int index) { return std::string{digits[index / 64], digits[index % 64]}; };
        m_lines.push_back(std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(palette.size()) +
                          " 2");
        for (size_t k = 0; k < palette.size(); ++k) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02X%02X%02X", palette[k].Red(), palette[k].Green(), palette[k].Blue());
            m_lines.push_back(code(static_cast<int>(k)) + " c " + hex);
        }
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                row += code(colourOf(x, y));
            }
            m_lines.push_back(row);
        }
        for (std::string const& line : m_lines) {
            m_pointers.push_back(line.c_str());
        }
    }
    char const* const* xpm() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_lines;
    std::vector<char const*> m_pointers;
};

// A colour per frame that a pixel read-back tells apart: frame k of n.
inline wxColour frameColour(int k)
{
    return wxColour(static_cast<unsigned char>(20 + (k * 7) % 230), static_cast<unsigned char>(40 + (k * 13) % 200),
                    static_cast<unsigned char>(250 - k));
}

// The knob tests' filmstrip: kKnobFrames frames of 33 x kKnobFrameHeight
// pixels, frame k all frameColour(k).
constexpr int kKnobFrames = 101;
constexpr int kKnobFrameHeight = 33;

inline TestImage const& knobStrip()
{
    static TestImage const image(
        33, kKnobFrames * kKnobFrameHeight,
        [] {
            std::vector<wxColour> palette;
            for (int k = 0; k < kKnobFrames; ++k) {
                palette.push_back(frameColour(k));
            }
            return palette;
        }(),
        [](int, int y) { return y / kKnobFrameHeight; });
    return image;
}

// The colour on screen at (x, y) of `window`'s client area, as it is now,
// read from the X server (the root window over the window's rectangle).
inline wxColour readPixel(wxWindow* window, int x, int y)
{
    wxPoint screen = window->ClientToScreen(wxPoint(x, y));
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), screen.x, screen.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return wxColour();
    }
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // 24-bit TrueColor, as the test server runs: 8 bits each, red highest.
    return wxColour(static_cast<unsigned char>((pixel >> 16) & 0xff), static_cast<unsigned char>((pixel >> 8) & 0xff),
                    static_cast<unsigned char>(pixel & 0xff));
}

// The colour at (x, y) of `window` once a repaint asked for has reached the
// screen: GTK 3 paints on its frame clock, not inside Update(), and a clock
// tick needs the loop left alone for a while, so the screen is read every
// 20 ms until it shows `expected` or a second has passed. Returns the last
// colour read.
inline wxColour pixelAt(wxWindow* window, int x, int y, wxColour const& expected)
{
    window->Refresh();
    window->Update();
    wxColour seen;
    for (int attempt = 0; attempt < 50; ++attempt) {
        pump();
        wxMilliSleep(20);
        pump();
        seen = readPixel(window, x, y);
        if (seen == expected) {
            break;
        }
    }
    return seen;
}

// One edit event as the graph saw it.
struct EditEvent
{
    hx::EventOpcode opcode;
    int id;
    float value;
};

// A graph with no parameters of its own that records the editor's edits and
// mirrors every automated value back to the editor, as a real graph does.
class RecordingGraph : public hx::AudioGraph
{
public:
    explicit RecordingGraph(hx::Globals* globals)
        : hx::AudioGraph(globals)
    {
    }
    void setParameterAutomated(int id, float value) override
    {
        events.push_back(EditEvent{hx::kEventOpcode_SetParameterAutomated, id, value});
        if (getAudioEditor() != nullptr) {
            getAudioEditor()->setParameter(id, value);
        }
    }
    void beginEdit(int id) override { events.push_back(EditEvent{hx::kEventOpcode_BeginEdit, id, 0.0f}); }
    void endEdit(int id) override { events.push_back(EditEvent{hx::kEventOpcode_EndEdit, id, 0.0f}); }

    int count(hx::EventOpcode opcode) const
    {
        int n = 0;
        for (EditEvent const& event : events) {
            n += event.opcode == opcode ? 1 : 0;
        }
        return n;
    }
    std::vector<float> automatedValues() const
    {
        std::vector<float> values;
        for (EditEvent const& event : events) {
            if (event.opcode == hx::kEventOpcode_SetParameterAutomated) {
                values.push_back(event.value);
            }
        }
        return values;
    }

    std::vector<EditEvent> events;
};

// A shown frame with an editor wired to a recording graph. Controls made in a
// test belong to the frame (or to the editor, when registered).
class ControlTest : public ::testing::Test
{
protected:
    ControlTest()
        : frame(new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(40, 40), wxSize(320, 240)))
        , graph(&globals)
        , editor(new hx::AudioEditor(&globals))
    {
        graph.setAudioEditor(editor.get());
        editor->setAudioGraph(&graph);
        // A frame stretches a sole child over its client area; a second child
        // keeps every control at the size it gives itself.
        new wxPanel(frame, wxID_ANY, wxPoint(318, 0), wxSize(1, 1));
        frame->Show();
        pumpUntil([this] { return frame->IsShownOnScreen(); });
        pump();
    }
    ~ControlTest() override
    {
        editor.reset();
        frame->Destroy();
        pump();
    }

    hx::Globals globals;
    wxFrame* frame;
    RecordingGraph graph;
    std::unique_ptr<hx::AudioEditor> editor;
};

// A mouse event for `window` at client (x, y) with the given buttons and
// modifiers held (as the state after the event).
inline wxMouseEvent mouseEvent(wxEventType type, wxWindow* window, int x, int y, bool left, bool right, bool shift,
                               bool control)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(wxPoint(x, y));
    event.SetLeftDown(left);
    event.SetRightDown(right);
    event.SetShiftDown(shift);
    event.SetControlDown(control);
    return event;
}

inline void send(wxWindow* window, wxEvent& event)
{
    window->GetEventHandler()->ProcessEvent(event);
}

} // namespace hxtest
