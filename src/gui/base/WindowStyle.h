#pragma once

namespace hx {

// The toolkit style that the wrapper of a host window takes over, as a pure
// function of what the host window says about itself: whether its attributes
// could be read and which they are, whether its class could be read and which
// it is. The bit values and class numbers are this mapping's own vocabulary;
// WxWindow reads them from the X11 window (see WxWindow.cpp).
struct WindowStyle
{
    // Attribute bits.
    enum Attribute : unsigned int
    {
        kAttributeCloseBox = 0x1,
        kAttributeHorizontalZoom = 0x2,
        kAttributeVerticalZoom = 0x4,
        kAttributeCollapseBox = 0x8,
        kAttributeResizable = 0x10,
        kAttributeInWindowMenu = 0x08000000
    };

    // Window classes.
    enum Class : int
    {
        kClassFloating = 5,
        kClassDocument = 6,
        kClassUtility = 8,
        kClassHelp = 10,
        kClassPlain = 13,
        kClassSimple = 18,
        kClassDrawer = 20
    };

    long style;
    bool floating;

    // The first matching attribute row adds its flag; then the class adds its
    // flags. A failed attribute query leaves style 0 and does not read the
    // class; a failed class query keeps the attribute flag.
    static WindowStyle fromHostWindow(bool attributesRead, unsigned int attributes, bool classRead, int windowClass);
};

} // namespace hx
