#pragma once

#include <cstdint>
#include <vector>

class wxWindow;

namespace hxtest {

// What a host window shows, read back from the X server.
class WindowPixels
{
public:
    // The X window of a toolkit window's client area, made a native window
    // first (as a host must before it can hand an X window to a plug-in).
    static unsigned long nativeWindow(wxWindow* window);

    // Width x height pixels (0xRRGGBB) from the window's top left corner, row
    // by row; empty when the window cannot be read.
    static std::vector<uint32_t> read(unsigned long window, int width, int height);

    // The direct child X windows of a window.
    static std::vector<unsigned long> children(unsigned long window);
    // A window's size; false when it cannot be read.
    static bool size(unsigned long window, int& width, int& height);
};

} // namespace hxtest
