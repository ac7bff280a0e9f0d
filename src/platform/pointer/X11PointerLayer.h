#pragma once

#include "platform/pointer/PointerLayer.h"

// The X11 types by their own declarations, so that including this header
// does not bring Xlib's macros (None, Bool, Status, ...) into every user.
struct _XDisplay;

namespace hx {

// The pointer layer of an X11 display: hides with XFixes (counted per client
// by the server, so every hide here is matched by one show, also in the
// destructor), measures relative motion against an anchor read back from the
// server and warps the pointer back to the anchor after each motion.
class X11PointerLayer : public PointerLayer
{
public:
    // Toolkit thread. `display` is the toolkit's own connection (not owned);
    // hides and warps go through it so they are ordered with the toolkit's
    // own requests.
    explicit X11PointerLayer(_XDisplay* display);
    X11PointerLayer(X11PointerLayer const&) = delete;
    X11PointerLayer& operator=(X11PointerLayer const&) = delete;
    // Toolkit thread: shows the pointer as often as it is still hidden.
    ~X11PointerLayer() override;

    void hide() override;
    void show() override;
    int hiddenCount() const override { return m_hiddenCount; }
    void beginRelative(PointerPoint anchor) override;
    PointerPoint readMotion(PointerPoint eventPosition) override;
    void endRelative() override;
    bool isRelative() const override { return m_relative; }
    void warp(PointerPoint position) override;

    // Toolkit thread: the pointer's screen position as the server has it, or
    // `fallback` when the server does not answer.
    PointerPoint queryPosition(PointerPoint fallback) const;

private:
    _XDisplay* m_display;
    unsigned long m_root; // an X Window id
    bool m_haveXFixes;
    int m_hiddenCount;
    bool m_relative;
    PointerPoint m_anchor;
};

} // namespace hx
