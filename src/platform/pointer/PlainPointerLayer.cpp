/*
 * Keeps the hide count, the relative flag and the last position in memory only; no display request
 * is made, so hide, show and warp change nothing on screen.
 */
#include "platform/pointer/PlainPointerLayer.h"

namespace hx {

PlainPointerLayer::PlainPointerLayer()
    : m_hiddenCount(0)
    , m_relative(false)
    , m_previous{0, 0}
{
}

void PlainPointerLayer::hide()
{
    ++m_hiddenCount;
}

void PlainPointerLayer::show()
{
    if (m_hiddenCount > 0) {
        --m_hiddenCount;
    }
}

void PlainPointerLayer::beginRelative(PointerPoint anchor)
{
    m_relative = true;
    m_previous = anchor;
}

PointerPoint PlainPointerLayer::readMotion(PointerPoint eventPosition)
{
    if (!m_relative) {
        return PointerPoint{0, 0};
    }
    PointerPoint delta{eventPosition.x - m_previous.x, eventPosition.y - m_previous.y};
    // Moving the reference to this event makes successive deltas add up to the whole drag since
    // the anchor.
    m_previous = eventPosition;
    return delta;
}

void PlainPointerLayer::endRelative()
{
    m_relative = false;
}

void PlainPointerLayer::warp(PointerPoint) {}

} // namespace hx
