#pragma once

namespace hx {

// A point in screen pixels (the root window's coordinates on X11).
struct PointerPoint
{
    int x;
    int y;
};

inline bool operator==(PointerPoint a, PointerPoint b)
{
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(PointerPoint a, PointerPoint b)
{
    return !(a == b);
}

// The screen pointer as the drag-edited controls need it: hidden while a drag
// runs, and read as relative motion so that a drag never stops at a screen
// edge. X11 has no relative pointer mode, so an implementation may measure
// each motion against an anchor and warp the pointer back to it; the warp's
// own motion then reads as zero.
//
// Every operation runs on the toolkit thread (the thread that handles the
// pointer events); none may be called from another thread.
class PointerLayer
{
public:
    virtual ~PointerLayer() = default;

    // Toolkit thread. Hides the pointer. Hides are counted: the pointer shows
    // again after as many show() calls as hide() calls. A show() without a
    // matching hide() does nothing.
    virtual void hide() = 0;
    virtual void show() = 0;
    // Toolkit thread: the number of hide() calls not yet matched by show().
    virtual int hiddenCount() const = 0;

    // Toolkit thread. Starts relative motion around `anchor` (screen pixels;
    // the pointer's position at the press). A second begin moves the anchor.
    virtual void beginRelative(PointerPoint anchor) = 0;
    // Toolkit thread. The motion since the previous read (or since the begin),
    // in screen pixels, +y downwards; {0, 0} when there is none or when no
    // relative motion runs. `eventPosition` is the pointer's screen position
    // as the motion event reported it; a layer that can ask the display for
    // the current position may prefer that. May warp the pointer.
    virtual PointerPoint readMotion(PointerPoint eventPosition) = 0;
    // Toolkit thread. Ends relative motion; the pointer stays at the anchor.
    // Does nothing when none runs.
    virtual void endRelative() = 0;
    // Toolkit thread: true between beginRelative and endRelative.
    virtual bool isRelative() const = 0;

    // Toolkit thread. Moves the pointer to `position` (screen pixels).
    virtual void warp(PointerPoint position) = 0;
};

} // namespace hx
