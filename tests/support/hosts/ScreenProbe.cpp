/*
 * Reads and drives the X server through a display connection that the probe opens for itself. Each
 * query (read, state, raise, toRoot) runs inside an ErrorTrap, which installs a counting error
 * handler, syncs so that only errors of this call are counted, and puts the previous handler back
 * when it goes out of scope. A nonzero count makes the call give an empty or false answer. Pointer
 * actions go through XTest and are synced at once, so the server has applied them before the
 * caller looks. Each call that talks to the server first checks for a missing connection and then
 * does nothing.
 */
#include "support/hosts/ScreenProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unordered_set>

namespace hxtest {

namespace {

// Xlib's error handler is one per process: set only while a call of the
// probe runs, and the host's own (a toolkit's) put back after it. The
// probe's calls read only its own connection, so no other connection's error
// arrives meanwhile.
int s_trappedErrors = 0;

// Returning 0 only counts the error, so Xlib's default handler never ends the process; the
// trapping call reads the count to decide whether it failed.
int trapError(Display*, XErrorEvent*)
{
    ++s_trappedErrors;
    return 0;
}

class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display)
        : m_display(display)
        , m_previous(XSetErrorHandler(&trapError))
    {
        // This handler is already installed, so errors of earlier requests that this sync brings
        // in are counted and then cleared by the reset, never passed to the previous handler.
        XSync(m_display, False);
        s_trappedErrors = 0;
    }
    // Restoring in the destructor covers every return path of the calling method.
    ~ErrorTrap() { XSetErrorHandler(m_previous); }
    ErrorTrap(ErrorTrap const&) = delete;
    ErrorTrap& operator=(ErrorTrap const&) = delete;

    // Waits for the server's answer to everything sent so far.
    bool failed()
    {
        XSync(m_display, False);
        return s_trappedErrors != 0;
    }

private:
    Display* m_display;
    XErrorHandler m_previous;
};

constexpr unsigned int kLeftButton = 1;

} // namespace

int ScreenProbe::Image::distinctColours(Rect const& rect) const
{
    std::unordered_set<uint32_t> colours;
    // The rectangle is clipped to the image's width and height, and its origin must not be
    // negative: a 10 x 10 rectangle at 95,95 in a 100 x 100 image counts only 25 pixels.
    for (int y = rect.y; y < rect.y + rect.height && y < height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width && x < width; ++x) {
            colours.insert(at(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

double ScreenProbe::Image::changedShare(Image const& other, Rect const& rect) const
{
    // Here the rectangle is not clipped, so it must lie inside both images. An empty rectangle
    // gives 1.0 rather than a division by zero; 5 changed pixels in a 10 x 10 rectangle give 0.05.
    if (empty() || other.empty() || width != other.width || height != other.height || rect.width <= 0 ||
        rect.height <= 0) {
        return 1.0;
    }
    int differ = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            differ += at(x, y) != other.at(x, y) ? 1 : 0;
        }
    }
    return static_cast<double>(differ) / (static_cast<double>(rect.width) * rect.height);
}

ScreenProbe::ScreenProbe()
    : m_display(XOpenDisplay(nullptr))
{
}

ScreenProbe::~ScreenProbe()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

ScreenProbe::Image ScreenProbe::read(unsigned long window, Rect const& rect)
{
    Image image;
    if (m_display == nullptr) {
        return image;
    }
    ErrorTrap trap(m_display);
    XImage* const got = XGetImage(m_display, window, rect.x, rect.y, static_cast<unsigned>(rect.width),
                                  static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    // The error check comes before the null check, so a trapped error leaves the Image empty, and
    // an image that was returned is still destroyed.
    bool const failed = trap.failed();
    if (got == nullptr) {
        return image;
    }
    if (!failed) {
        image.width = rect.width;
        image.height = rect.height;
        image.pixels.reserve(static_cast<std::size_t>(rect.width) * rect.height);
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                // Only the low 24 bits are kept; on a 24-bit TrueColor visual these are 0xRRGGBB,
                // the form that colour constants compare with.
                image.pixels.push_back(static_cast<uint32_t>(XGetPixel(got, x, y) & 0xFFFFFF));
            }
        }
    }
    XDestroyImage(got);
    return image;
}

ScreenProbe::WindowState ScreenProbe::state(unsigned long window)
{
    WindowState state;
    if (m_display == nullptr || window == 0) {
        return state;
    }
    ErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    Status const got = XGetWindowAttributes(m_display, window, &attributes);
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    // Both requests are checked by one sync. If either fails (for example because another client
    // destroyed the window), any children list that was returned is freed before the empty answer.
    Status const queried = XQueryTree(m_display, window, &root, &parent, &list, &count);
    if (trap.failed() || got == 0 || queried == 0) {
        if (list != nullptr) {
            XFree(list);
        }
        return state;
    }
    state.exists = true;
    state.width = attributes.width;
    state.height = attributes.height;
    state.viewable = attributes.map_state == IsViewable;
    if (list != nullptr) {
        // XQueryTree lists children from bottom to top of the stacking order, which is why
        // shownTopLevels reports bottom first.
        state.children.assign(list, list + count);
        XFree(list);
    }
    return state;
}

std::vector<unsigned long> ScreenProbe::shownTopLevels()
{
    std::vector<unsigned long> shown;
    if (m_display == nullptr) {
        return shown;
    }
    // Each child gets its own trapped state() call, so a window destroyed between the listing and
    // the query just counts as not viewable.
    WindowState const root = state(DefaultRootWindow(m_display));
    for (unsigned long const child : root.children) {
        if (state(child).viewable) {
            shown.push_back(child);
        }
    }
    return shown;
}

void ScreenProbe::raise(unsigned long window)
{
    if (m_display == nullptr || window == 0) {
        return;
    }
    ErrorTrap trap(m_display);
    Window const rootWindow = DefaultRootWindow(m_display);
    Window current = window;
    // Climbs parent by parent, raising each window among its siblings, and stops at the root, at a
    // zero parent or at a failed query.
    while (current != 0 && current != rootWindow) {
        XRaiseWindow(m_display, current);
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, current, &root, &parent, &list, &count) == 0) {
            break;
        }
        // Only the parent is needed; the children list is freed at once.
        if (list != nullptr) {
            XFree(list);
        }
        current = parent;
    }
    // Done once the server has answered: a picture taken next shows it.
    (void)trap.failed();
}

bool ScreenProbe::toRoot(unsigned long window, int x, int y, int& rootX, int& rootY)
{
    if (m_display == nullptr) {
        return false;
    }
    ErrorTrap trap(m_display);
    Window child = 0;
    Bool const same =
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
    // XTranslateCoordinates answers False when the window and the root are on different screens,
    // and the coordinates are then not usable.
    return !trap.failed() && same;
}

void ScreenProbe::moveTo(unsigned long window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    if (toRoot(window, x, y, rootX, rootY)) {
        // Screen -1 stands for the screen the pointer is on; the event takes root coordinates,
        // which is why the point is translated first.
        XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
        // The sync makes the server process the motion before the next fake event or picture.
        XSync(m_display, False);
    }
}

void ScreenProbe::press()
{
    if (m_display != nullptr) {
        XTestFakeButtonEvent(m_display, kLeftButton, True, CurrentTime);
        XSync(m_display, False);
    }
}

void ScreenProbe::release()
{
    if (m_display != nullptr) {
        XTestFakeButtonEvent(m_display, kLeftButton, False, CurrentTime);
        XSync(m_display, False);
    }
}

void ScreenProbe::moveBy(int dx, int dy)
{
    if (m_display != nullptr) {
        // Relative motion starts from wherever the pointer is now, so it keeps working when the
        // application warps the pointer back between steps.
        XTestFakeRelativeMotionEvent(m_display, dx, dy, CurrentTime);
        XSync(m_display, False);
    }
}

void ScreenProbe::click(unsigned long window, int x, int y)
{
    // If the window's coordinates cannot be translated, moveTo does nothing and the press and
    // release land wherever the pointer already is.
    moveTo(window, x, y);
    press();
    release();
}

void ScreenProbe::park()
{
    if (m_display != nullptr) {
        int const screen = DefaultScreen(m_display);
        // One less than the width and height is the last visible pixel: 1279,1023 on a 1280 x 1024
        // screen.
        XTestFakeMotionEvent(m_display, screen, DisplayWidth(m_display, screen) - 1,
                             DisplayHeight(m_display, screen) - 1, CurrentTime);
        XSync(m_display, False);
    }
}

} // namespace hxtest
