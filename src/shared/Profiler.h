#pragma once

#include <chrono>

namespace hx {

// A stopwatch for ad-hoc measurements during development, on the monotonic
// clock so a change of the wall clock does not disturb it.
class Profiler
{
public:
    Profiler();

    void startProfiling();
    double getElapsedMicroseconds() const;

private:
    std::chrono::steady_clock::time_point m_start;
};

} // namespace hx
