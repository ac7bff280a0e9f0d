/*
 * Drives a plain X window that stands in for a host's editor frame. It fills the window with
 * kHostColour, reads a sparse pixel grid from the server, and decides from the share of
 * host-coloured pixels and of changed pixels when an editor has covered the window and stopped
 * repainting. waitForPaint polls that grid while sending effEditIdle to the instances, and
 * openAndPaint wraps it around effEditOpen. Settled pictures can be written as PPM files into the
 * directory that setDumpDirectory set.
 */
#include "HostWindow.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace hxbench {

namespace {

// Every kGridStep-th pixel in both directions is compared.
constexpr int kGridStep = 4;
// Target gap between two polls in waitForPaint.
constexpr double kPollMs = 2.0;
// Covered: at most this share of the sampled pixels still shows the host's colour.
constexpr double kUncoveredShare = 0.01;
// How long a covered picture must stay unchanged before it counts as settled.
constexpr double kSettleMs = 400.0;
// Measured from `start`, so the effEditOpen call's own time counts towards it.
constexpr double kPaintTimeoutMs = 15000.0;
// Below the bottom of a 1024-line screen's windows, where no editor is.
constexpr int kPointerParkY = 1023;

// Shared by setDumpDirectory and dumpIfAsked; empty turns dumping off.
std::string g_dumpDirectory;

} // namespace

HostWindow::HostWindow(Display* display, int width, int height)
    : m_display(display)
    , m_width(width)
    , m_height(height)
{
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, static_cast<unsigned>(m_width),
                                   static_cast<unsigned>(m_height), 0, 0, kHostColour);
    // Waits for MapNotify, so the window is on screen before any editor is opened in it.
    XSelectInput(m_display, m_window, StructureNotifyMask);
    XMapRaised(m_display, m_window);
    XEvent event;
    do {
        XWindowEvent(m_display, m_window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    XSync(m_display, False);
}

// The XSync makes the destruction reach the server before the destructor returns.
HostWindow::~HostWindow()
{
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
}

std::vector<std::uint32_t> HostWindow::grid() const
{
    std::vector<std::uint32_t> samples;
    XImage* const image = XGetImage(m_display, m_window, 0, 0, static_cast<unsigned>(m_width),
                                    static_cast<unsigned>(m_height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return samples;
    }
    // Upper bound of the samples taken: one per started kGridStep step in each direction.
    samples.reserve(static_cast<std::size_t>((m_width / kGridStep + 1) * (m_height / kGridStep + 1)));
    // Starting at kGridStep / 2 samples the middle of each 4×4 cell. An 8×8 window gives x and y
    // of 2 and 6, four samples.
    for (int y = kGridStep / 2; y < m_height; y += kGridStep) {
        for (int x = kGridStep / 2; x < m_width; x += kGridStep) {
            // Only the low 24 bits are kept, so the value compares equal to kHostColour.
            samples.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        }
    }
    XDestroyImage(image);
    return samples;
}

void HostWindow::dump(std::string const& path) const
{
    XImage* const image = XGetImage(m_display, m_window, 0, 0, static_cast<unsigned>(m_width),
                                    static_cast<unsigned>(m_height), AllPlanes, ZPixmap);
    // The file is opened only when the image could be read.
    FILE* const file = image != nullptr ? std::fopen(path.c_str(), "wb") : nullptr;
    if (file != nullptr) {
        std::fprintf(file, "P6\n%d %d\n255\n", m_width, m_height);
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                unsigned long const pixel = XGetPixel(image, x, y);
                // The casts keep the low byte of each shift: bits 16–23, 8–15 and 0–7 of the pixel
                // value.
                unsigned char const rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                              static_cast<unsigned char>(pixel >> 8),
                                              static_cast<unsigned char>(pixel)};
                std::fwrite(rgb, 1, 3, file);
            }
        }
        std::fclose(file);
    }
    if (image != nullptr) {
        XDestroyImage(image);
    }
}

void HostWindow::click(int x, int y) const
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // XTest moves the pointer in root coordinates, so the window's point is translated first.
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(m_display, -1, rootX, rootY, 0);
    XTestFakeButtonEvent(m_display, 1, True, 0);
    XTestFakeButtonEvent(m_display, 1, False, 0);
    // Away again, so no hover highlight stays in the picture.
    XTestFakeMotionEvent(m_display, -1, rootX, kPointerParkY, 0);
    XSync(m_display, False);
}

double uncoveredShare(std::vector<std::uint32_t> const& samples)
{
    // An unreadable grid counts as not covered at all.
    if (samples.empty()) {
        return 1.0;
    }
    std::size_t const host =
        static_cast<std::size_t>(std::count(samples.begin(), samples.end(), static_cast<std::uint32_t>(kHostColour)));
    return static_cast<double>(host) / static_cast<double>(samples.size());
}

double differentShare(std::vector<std::uint32_t> const& a, std::vector<std::uint32_t> const& b)
{
    // Grids of different sizes or empty ones count as fully different, so they start a new run.
    if (a.size() != b.size() || a.empty()) {
        return 1.0;
    }
    std::size_t different = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        different += a[i] != b[i] ? 1 : 0;
    }
    return static_cast<double>(different) / static_cast<double>(a.size());
}

PaintTimes waitForPaint(std::vector<Instance*> const& idled, HostWindow const& window, Clock::time_point start)
{
    PaintTimes times;
    std::vector<std::uint32_t> runStart;
    double runStartMs = -1.0;
    int polls = 0;
    Clock::time_point next = Clock::now();
    while (true) {
        for (Instance* instance : idled) {
            instance->dispatch(hx::effEditIdle);
        }
        std::vector<std::uint32_t> samples = window.grid();
        double const now = msSince(start);
        ++polls;
        double const uncovered = uncoveredShare(samples);
        if (times.firstChangeMs < 0.0 && uncovered < 1.0) {
            times.firstChangeMs = now;
        }
        if (times.coveredMs < 0.0 && uncovered <= kUncoveredShare) {
            times.coveredMs = now;
        }
        // `runStart` is the first picture of the current run. Each later picture is compared with
        // it, not with the one just before, so slow drift still ends the run once it passes
        // kDifferentShare.
        if (runStart.empty() || differentShare(samples, runStart) > kDifferentShare) {
            runStart = std::move(samples);
            runStartMs = now;
        } else if (uncoveredShare(runStart) <= kUncoveredShare && now - runStartMs >= kSettleMs) {
            times.settled = true;
            times.paintedMs = runStartMs;
            times.final = runStart;
            break;
        }
        if (now > kPaintTimeoutMs) {
            break;
        }
        // A fixed cadence from the first poll. When polling falls behind, the schedule restarts
        // from now instead of firing missed polls back to back.
        next += std::chrono::microseconds(static_cast<long>(kPollMs * 1000.0));
        Clock::time_point const current = Clock::now();
        if (next < current) {
            next = current;
        }
        std::this_thread::sleep_until(next);
    }
    // The mean over the whole wait, including the polls' own work; max guards against dividing by
    // zero.
    times.meanPollMs = msSince(start) / std::max(1, polls);
    return times;
}

PaintTimes openAndPaint(Instance& instance, std::vector<Instance*> const& idled, HostWindow const& window,
                        double& callMs)
{
    Clock::time_point const start = Clock::now();
    // The window's XID is passed as the parent pointer. `callMs` covers only this call, while the
    // paint times share its `start`.
    intptr_t const opened = instance.dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(window.window()));
    callMs = msSince(start);
    // A zero answer is only reported; the wait runs anyway.
    if (opened == 0) {
        std::fprintf(stderr, "effEditOpen answered 0\n");
    }
    return waitForPaint(idled, window, start);
}

void printPaint(char const* name, PaintTimes const& times)
{
    if (!times.settled) {
        std::printf("%s_failed 1\n", name);
        return;
    }
    std::printf("%s_ms %.2f\n", name, times.paintedMs);
    std::printf("%s_covered_ms %.2f\n", name, times.coveredMs);
    std::printf("%s_first_change_ms %.2f\n", name, times.firstChangeMs);
    std::printf("%s_poll_ms %.2f\n", name, times.meanPollMs);
}

void setDumpDirectory(std::string const& directory)
{
    g_dumpDirectory = directory;
}

void dumpIfAsked(HostWindow const& window, std::string const& name)
{
    if (!g_dumpDirectory.empty()) {
        // The pid in the name keeps pictures from separate host processes apart.
        window.dump(g_dumpDirectory + "/" + name + "-" + std::to_string(getpid()) + ".ppm");
    }
}

} // namespace hxbench
