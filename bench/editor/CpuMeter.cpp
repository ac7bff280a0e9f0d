/*
 * Samples the CPU clocks of this host, its editor processes and the X server at two moments, and
 * turns the difference into percent of one core over the wall time between them. Editors are
 * matched by pid, and a clock read as negative counts as unread.
 */
#include "CpuMeter.h"

#include "ProcessFigures.h"

namespace hxbench {

CpuSample sampleCpu(std::vector<pid_t> const& editors, pid_t server)
{
    CpuSample sample;
    sample.when = Clock::now();
    sample.host = ownCpuSeconds();
    for (pid_t const editor : editors) {
        sample.editors.emplace_back(editor, cpuSeconds(editor));
    }
    sample.server = server > 0 ? cpuSeconds(server) : 0.0;
    return sample;
}

CpuShares cpuBetween(CpuSample const& from, CpuSample const& to)
{
    double const wall = std::chrono::duration<double>(to.when - from.when).count();
    CpuShares shares;
    if (wall <= 0.0) {
        return shares;
    }
    shares.host = 100.0 * (to.host - from.host) / wall;
    // Only editors present in both samples add to the share. Example: 0.5 s gained over a 2 s wall
    // gives 25 %.
    for (auto const& [pid, before] : from.editors) {
        for (auto const& [laterPid, after] : to.editors) {
            if (laterPid == pid && before >= 0.0 && after >= 0.0) {
                shares.editors += 100.0 * (after - before) / wall;
            }
        }
    }
    // sampleCpu leaves the server at 0.0 when its pid is unknown, so the share then comes out 0.
    shares.server = from.server >= 0.0 && to.server >= 0.0 ? 100.0 * (to.server - from.server) / wall : 0.0;
    return shares;
}

} // namespace hxbench
