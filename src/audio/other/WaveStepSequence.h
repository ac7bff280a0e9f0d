#pragma once

#include "audio/other/WaveStepRun.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace hx {

// The render's stepping t_0 = 0, t_k+1 = fl(t_k + dt), for as long as
// t_k <= 1, made without a serial chain of additions. Within one binade
// [2^e, 2^(e+1)) every t is a multiple of q = 2^(e-23), and fl(t + dt) is
// t + dt rounded to a multiple of q. Unless dt/q ends in exactly one half,
// that adds the same multiple of q to every t; if it does, ties go to even,
// so an addition inside the binade leaves an even multiple of q, and from an
// even multiple every further addition adds the same even multiple. So after
// one addition that stayed inside a binade, the rest of the binade is
// t_b + i inc, and float computes that exactly: i inc and the sum are
// multiples of q below 2^(e+1). Only the first two steps of a binade are
// added one by one.
class WaveStepSequence
{
public:
    explicit WaveStepSequence(float dt)
        : m_dt(dt)
    {
    }

    // The next values, at most capacity of them: run.start + i run.step for
    // i from run.firstIndex on (a single value comes with step 0). False
    // once past the last.
    bool next(int capacity, WaveStepRun& run)
    {
        if (m_runIndex < m_runCount) {
            run = WaveStepRun{m_runStart, m_runStep, m_runIndex, std::min(m_runCount - m_runIndex, capacity)};
            m_runIndex += run.count;
            if (m_runIndex == m_runCount) {
                m_next = m_runStart + static_cast<float>(m_runCount - 1) * m_runStep + m_dt;
            }
            return true;
        }
        if (!(m_next <= 1.0f)) {
            return false;
        }
        float const current = m_next;
        run = WaveStepRun{current, 0.0f, 0, 1};
        m_next = current + m_dt;
        startRun(current);
        return true;
    }

private:
    static uint32_t bitsOf(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    // For positive normal floats: the binade, and the multiple of q.
    static uint32_t binadeOf(float v) { return bitsOf(v) >> 23; }
    static int32_t significandOf(float v) { return static_cast<int32_t>((bitsOf(v) & 0x7FFFFFu) | 0x800000u); }

    // m_next has just been added to previous; a run starts there when that
    // addition and the next one stay in previous's binade.
    void startRun(float previous)
    {
        if (!(previous > 0.0f) || !(m_next <= 1.0f) || binadeOf(m_next) != binadeOf(previous)) {
            return;
        }
        float const after = m_next + m_dt;
        if (binadeOf(after) != binadeOf(m_next)) {
            return;
        }
        int32_t const first = significandOf(m_next);
        int32_t const step = significandOf(after) - first;
        if (step <= 0) {
            return; // dt below half a grid step; not with the render's gaps
        }
        m_runStart = m_next;
        m_runStep = after - m_next;
        m_runIndex = 0;
        // The multiples first + i step below 2^24, the end of the binade.
        m_runCount = (0xFFFFFF - first) / step + 1;
    }

    float const m_dt;
    float m_next = 0.0f; // the next value when no run is under way
    float m_runStart = 0.0f;
    float m_runStep = 0.0f;
    int m_runIndex = 0;
    int m_runCount = 0;
};

} // namespace hx
