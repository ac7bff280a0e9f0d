#pragma once

#include <wx/stopwatch.h>

namespace hx {

// A stopwatch for ad-hoc measurements during development. Millisecond
// resolution; computed in 64 bits so it does not wrap after 35 minutes.
class Profiler
{
public:
    Profiler();

    void startProfiling();
    double getElapsedMicroseconds() const;

private:
    wxStopWatch m_stopWatch;
};

} // namespace hx
