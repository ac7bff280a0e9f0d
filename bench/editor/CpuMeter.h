#pragma once

#include "BenchHost.h"

#include <sys/types.h>
#include <utility>
#include <vector>

namespace hxbench {

// The process clocks of the host (this process), of its editor processes
// and of the X server at one moment.
struct CpuSample
{
    Clock::time_point when;
    double host = 0.0;
    std::vector<std::pair<pid_t, double>> editors;
    double server = 0.0;
};

// `editors` found before the interval, so that looking them up in /proc is
// not counted in it; `server` 0 when unknown.
CpuSample sampleCpu(std::vector<pid_t> const& editors, pid_t server);

// Processor time between two samples in percent of one core; an editor
// counts when both samples found it.
struct CpuShares
{
    double host = 0.0;
    double editors = 0.0;
    double server = 0.0;
    double together() const { return host + editors; }
};

CpuShares cpuBetween(CpuSample const& from, CpuSample const& to);

} // namespace hxbench
