#include "shared/Profiler.h"

#include <cstdint>

namespace hx {

Profiler::Profiler()
    : m_stopWatch()
{
}

void Profiler::startProfiling()
{
    m_stopWatch.Start(0);
}

double Profiler::getElapsedMicroseconds() const
{
    int64_t const milliseconds = static_cast<int64_t>(m_stopWatch.Time());
    return static_cast<double>(milliseconds * 1000);
}

} // namespace hx
