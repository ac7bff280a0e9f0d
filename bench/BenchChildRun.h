#pragma once

#include <string>
#include <vector>

namespace hxbench {

// One "key value" line a run printed: the key before the first space, the
// value after it.
struct BenchLine
{
    std::string key;
    std::string value;
};

// Starts this program again, in a fresh process, for one run of a bench (so
// no run finds the libraries or memory of the one before): `arguments` after
// argv[0], which is this program's file so that the runs show by name in ps.
// Reads what the run printed to stdout and waits for it to end. Lines without
// a space are passed over. False when the run could not start or did not end
// with status 0 (said on stderr).
bool runBenchChild(std::vector<std::string> const& arguments, std::vector<BenchLine>& lines);

} // namespace hxbench
