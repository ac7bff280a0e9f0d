#pragma once

#include "platform/pointer/PointerLayer.h"

#include <deque>
#include <vector>

namespace hxtest {

// A pointer layer that touches no display: motions are queued by the test
// and handed out one per read; every call is counted, so a test can check
// that hides and shows pair and where the layer warped.
class FakePointerLayer : public hx::PointerLayer
{
public:
    // The next readMotion returns `delta`; with none queued it returns {0, 0}.
    void queueMotion(int dx, int dy) { m_motions.push_back(hx::PointerPoint{dx, dy}); }

    void hide() override
    {
        ++hides;
        ++m_hidden;
    }
    void show() override
    {
        ++shows;
        if (m_hidden > 0) {
            --m_hidden;
        }
    }
    int hiddenCount() const override { return m_hidden; }
    void beginRelative(hx::PointerPoint anchor) override
    {
        ++begins;
        m_relative = true;
        this->anchor = anchor;
    }
    hx::PointerPoint readMotion(hx::PointerPoint eventPosition) override
    {
        ++reads;
        lastEventPosition = eventPosition;
        if (!m_relative || m_motions.empty()) {
            return hx::PointerPoint{0, 0};
        }
        hx::PointerPoint delta = m_motions.front();
        m_motions.pop_front();
        return delta;
    }
    void endRelative() override
    {
        if (m_relative) {
            ++ends;
        }
        m_relative = false;
    }
    bool isRelative() const override { return m_relative; }
    void warp(hx::PointerPoint position) override { warps.push_back(position); }

    int hides = 0;
    int shows = 0;
    int begins = 0;
    int ends = 0;
    int reads = 0;
    hx::PointerPoint anchor{0, 0};
    hx::PointerPoint lastEventPosition{0, 0};
    std::vector<hx::PointerPoint> warps;

private:
    std::deque<hx::PointerPoint> m_motions;
    int m_hidden = 0;
    bool m_relative = false;
};

} // namespace hxtest
