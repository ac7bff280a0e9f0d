#pragma once

#include "BenchHost.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hxbench {

// Colour of the host's window, which no editor paints: where it still
// shows, the editor has not covered the window yet.
constexpr unsigned long kHostColour = 0xFF00FF;

// Two pictures are the same when at most this share of their samples differ.
constexpr double kDifferentShare = 0.005;

// The host's window for an editor, on the host's own X connection, mapped
// and raised above the host's other windows.
class HostWindow
{
public:
    HostWindow(Display* display, int width, int height);
    ~HostWindow();
    HostWindow(HostWindow const&) = delete;
    HostWindow& operator=(HostWindow const&) = delete;

    Display* display() const { return m_display; }
    Window window() const { return m_window; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Every few pixels in both directions, RGB; empty when the image could
    // not be read.
    std::vector<std::uint32_t> grid() const;
    // The whole window as a binary PPM, to look at what was measured.
    void dump(std::string const& path) const;
    // A left click at a point of the window, through the X server as a
    // person's would come, and the pointer moved away again.
    void click(int x, int y) const;

private:
    Display* m_display;
    Window m_window = 0;
    int m_width;
    int m_height;
};

double uncoveredShare(std::vector<std::uint32_t> const& samples);
double differentShare(std::vector<std::uint32_t> const& a, std::vector<std::uint32_t> const& b);

struct PaintTimes
{
    bool settled = false;
    double firstChangeMs = -1.0;
    double coveredMs = -1.0;
    // The first frame of the run of unchanged pictures that settled it.
    double paintedMs = -1.0;
    double meanPollMs = 0.0;
    std::vector<std::uint32_t> final;
};

// Polls the window every 2 ms from `start` on, with effEditIdle for every
// instance in `idled` on each poll (as often as any host would), until it is
// covered and has not changed for 400 ms; gives up after 15 s.
PaintTimes waitForPaint(std::vector<Instance*> const& idled, HostWindow const& window, Clock::time_point start);

// effEditOpen of `instance` in `window`, its call's own time in `callMs`,
// and the wait for its settled picture.
PaintTimes openAndPaint(Instance& instance, std::vector<Instance*> const& idled, HostWindow const& window,
                        double& callMs);

// "<name>_ms", "<name>_covered_ms", ... lines, or "<name>_failed 1".
void printPaint(char const* name, PaintTimes const& times);

// Where to write each settled picture ("--dump DIR"); nothing when empty.
void setDumpDirectory(std::string const& directory);
void dumpIfAsked(HostWindow const& window, std::string const& name);

} // namespace hxbench
