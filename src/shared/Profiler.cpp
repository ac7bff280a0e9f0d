/*
 * Stopwatch started at construction; startProfiling() restarts it, and elapsed time is read in
 * fractional microseconds.
 */
#include "shared/Profiler.h"

namespace hx {

Profiler::Profiler()
    : m_start(std::chrono::steady_clock::now())
{
}

void Profiler::startProfiling()
{
    m_start = std::chrono::steady_clock::now();
}

double Profiler::getElapsedMicroseconds() const
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start).count();
}

} // namespace hx
