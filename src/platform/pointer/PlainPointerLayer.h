#pragma once

#include "platform/pointer/PointerLayer.h"

namespace hx {

// The pointer layer of a display that offers no pointer control (not X11):
// nothing is hidden or warped, and relative motion is the difference between
// successive event positions, so a drag still works but stops at a screen
// edge.
class PlainPointerLayer : public PointerLayer
{
public:
    PlainPointerLayer();

    void hide() override;
    void show() override;
    int hiddenCount() const override { return m_hiddenCount; }
    void beginRelative(PointerPoint anchor) override;
    PointerPoint readMotion(PointerPoint eventPosition) override;
    void endRelative() override;
    bool isRelative() const override { return m_relative; }
    void warp(PointerPoint position) override;

private:
    int m_hiddenCount;
    bool m_relative;
    PointerPoint m_previous;
};

} // namespace hx
