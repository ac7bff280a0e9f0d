#include "platform/pointer/X11PointerLayer.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace hx {

X11PointerLayer::X11PointerLayer(Display* display)
    : m_display(display)
    , m_root(display != nullptr ? DefaultRootWindow(display) : 0)
    , m_haveXFixes(false)
    , m_hiddenCount(0)
    , m_relative(false)
    , m_anchor{0, 0}
{
    if (m_display != nullptr) {
        int eventBase = 0;
        int errorBase = 0;
        m_haveXFixes = XFixesQueryExtension(m_display, &eventBase, &errorBase) != 0;
        if (m_haveXFixes) {
            // Hiding the cursor needs XFixes 4; asking for the version also
            // tells the server which version this client speaks.
            int major = 4;
            int minor = 0;
            m_haveXFixes = XFixesQueryVersion(m_display, &major, &minor) != 0 && major >= 4;
        }
    }
}

X11PointerLayer::~X11PointerLayer()
{
    endRelative();
    while (m_hiddenCount > 0) {
        show();
    }
}

void X11PointerLayer::hide()
{
    ++m_hiddenCount;
    if (m_display != nullptr && m_haveXFixes) {
        XFixesHideCursor(m_display, m_root);
        XFlush(m_display);
    }
}

void X11PointerLayer::show()
{
    if (m_hiddenCount == 0) {
        return;
    }
    --m_hiddenCount;
    if (m_display != nullptr && m_haveXFixes) {
        XFixesShowCursor(m_display, m_root);
        XFlush(m_display);
    }
}

void X11PointerLayer::beginRelative(PointerPoint anchor)
{
    m_relative = true;
    m_anchor = anchor;
}

PointerPoint X11PointerLayer::readMotion(PointerPoint eventPosition)
{
    if (!m_relative) {
        return PointerPoint{0, 0};
    }
    // The server's position, not the event's: motion events queued before the
    // last warp was processed still report positions measured from the old
    // place, and reading them would count the same motion twice.
    PointerPoint now = queryPosition(eventPosition);
    PointerPoint delta{now.x - m_anchor.x, now.y - m_anchor.y};
    if (delta.x != 0 || delta.y != 0) {
        warp(m_anchor);
    }
    return delta;
}

void X11PointerLayer::endRelative()
{
    m_relative = false;
}

void X11PointerLayer::warp(PointerPoint position)
{
    if (m_display == nullptr) {
        return;
    }
    XWarpPointer(m_display, None, m_root, 0, 0, 0, 0, position.x, position.y);
    XFlush(m_display);
}

PointerPoint X11PointerLayer::queryPosition(PointerPoint fallback) const
{
    if (m_display == nullptr) {
        return fallback;
    }
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    // False when the pointer is on another screen of the display; the root
    // coordinates are then meaningless for our anchor.
    if (XQueryPointer(m_display, m_root, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) == 0) {
        return fallback;
    }
    return PointerPoint{rootX, rootY};
}

} // namespace hx
