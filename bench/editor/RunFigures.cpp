/*
 * Gathers the "key value" lines that repeated runs of a bench child print and summarises each key
 * across runs. runOnce appends every parsed value to the list under its key, so m_values keeps
 * arrival order and grows by one entry per line per run. The statistics each work on a sorted copy
 * taken by sorted(). A key that never came gives count 0, NaN median and max, sum 0, and no report
 * line.
 */
#include "RunFigures.h"

#include "BenchChildRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hxbench {

bool RunFigures::runOnce(std::vector<std::string> const& arguments)
{
    std::vector<BenchLine> lines;
    // A failed run adds nothing, so figures from earlier runs stay as they were.
    if (!runBenchChild(arguments, lines)) {
        return false;
    }
    for (BenchLine const& line : lines) {
        // atof gives 0 for text that is not a number, so such a line still counts as a value of 0.
        m_values[line.key].push_back(std::atof(line.value.c_str()));
    }
    return true;
}

std::vector<double> RunFigures::sorted(std::string const& key) const
{
    auto const found = m_values.find(key);
    std::vector<double> values = found != m_values.end() ? found->second : std::vector<double>();
    std::sort(values.begin(), values.end());
    return values;
}

std::size_t RunFigures::count(std::string const& key) const
{
    auto const found = m_values.find(key);
    return found != m_values.end() ? found->second.size() : 0;
}

double RunFigures::median(std::string const& key) const
{
    std::vector<double> const values = sorted(key);
    if (values.empty()) {
        return std::nan("");
    }
    std::size_t const middle = values.size() / 2;
    // With an odd count the middle value is taken; with an even count the two central values are
    // averaged, e.g. {1, 3, 4, 8} has middle 2 and gives (3 + 4) / 2 = 3.5.
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

double RunFigures::max(std::string const& key) const
{
    std::vector<double> const values = sorted(key);
    return values.empty() ? std::nan("") : values.back();
}

double RunFigures::sum(std::string const& key) const
{
    double total = 0.0;
    for (double const value : sorted(key)) {
        total += value;
    }
    return total;
}

void RunFigures::report(std::string const& key, char const* label, char const* unit, double scale) const
{
    std::vector<double> const values = sorted(key);
    if (values.empty()) {
        return;
    }
    // The scale multiplies median, min and max alike, e.g. 1000 turns values in seconds into
    // figures in milliseconds.
    std::printf("  %-58s median %9.2f %-3s  min %9.2f  max %9.2f  (%zu)\n", label, median(key) * scale, unit,
                values.front() * scale, values.back() * scale, values.size());
}

} // namespace hxbench
