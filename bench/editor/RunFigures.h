#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace hxbench {

// The "key value" lines every run of a bench printed, by key, across runs.
class RunFigures
{
public:
    // Starts this program again with `arguments` for one run and takes in
    // the figures it printed; false when the run failed.
    bool runOnce(std::vector<std::string> const& arguments);

    std::size_t count(std::string const& key) const;
    // NaN when the key never came.
    double median(std::string const& key) const;
    double max(std::string const& key) const;
    double sum(std::string const& key) const;

    // "  label   median ... min ... max ... (n)", nothing when the key never came.
    void report(std::string const& key, char const* label, char const* unit, double scale = 1.0) const;

private:
    std::vector<double> sorted(std::string const& key) const;

    std::map<std::string, std::vector<double>> m_values;
};

} // namespace hxbench
