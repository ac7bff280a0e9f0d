#pragma once

#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

namespace hxtest {

// The test's own eyes and hand on the X server, apart from whatever toolkit
// the host runs: a connection of its own that reads back what a window shows
// (XGetImage, which includes the windows of other clients inside it, as the
// editor process's), walks the window tree, and drives the real pointer
// through XTest. Errors (a window another client destroyed meanwhile) are
// trapped per call and make the call answer empty or false.
//
// Host main thread only.
class ScreenProbe
{
public:
    struct Rect
    {
        int x, y, width, height;
    };

    // What a window shows: width x height pixels, 0xRRGGBB, row by row.
    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;

        bool empty() const { return pixels.empty(); }
        uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
        // The number of different colours inside the rectangle.
        int distinctColours(Rect const& rect) const;
        // The share (0..1) of the rectangle's pixels that differ from
        // another image of the same size; 1 when the sizes differ or either
        // is empty.
        double changedShare(Image const& other, Rect const& rect) const;
    };

    // What a window is: its size, whether it and all its ancestors are
    // mapped, and its direct children.
    struct WindowState
    {
        bool exists = false;
        int width = 0;
        int height = 0;
        bool viewable = false;
        std::vector<unsigned long> children;
    };

    // Connects to $DISPLAY.
    ScreenProbe();
    ~ScreenProbe();
    ScreenProbe(ScreenProbe const&) = delete;
    ScreenProbe& operator=(ScreenProbe const&) = delete;

    bool isConnected() const { return m_display != nullptr; }

    Image read(unsigned long window, Rect const& rect);
    WindowState state(unsigned long window);
    // The mapped children of the root window: every top-level and pop-up on
    // the screen, of whichever client, bottom first.
    std::vector<unsigned long> shownTopLevels();
    // Raises the window above its siblings and each of its ancestors above
    // theirs, so that no other window covers it (host windows that share a
    // place on the screen are read one at a time).
    void raise(unsigned long window);

    // The pointer, in a window's own coordinates: moved there, pressed and
    // released there, moved by a distance (relative motion, as a hand moves
    // a captured pointer that the application keeps warping back).
    void moveTo(unsigned long window, int x, int y);
    void press();
    void release();
    void moveBy(int dx, int dy);
    void click(unsigned long window, int x, int y);
    // Moves the pointer to the bottom right corner of the screen, off every
    // host window, so that no control shows a hover look in a picture.
    void park();

private:
    bool toRoot(unsigned long window, int x, int y, int& rootX, int& rootY);

    Display* m_display;
};

} // namespace hxtest
