#pragma once

#include <cstdio>
#include <string>

namespace hxtest {

// What a test host found, one line per check on standard output, read by the
// test that started it:
//
//   ok <name>
//   FAIL <name>: <why>
//   note <text>        (not a check: what the host did or measured)
//
// Host main thread only.
class CheckLog
{
public:
    // Prints the check's line; true when it passed.
    bool check(bool passed, std::string const& name, std::string const& why = std::string());
    void note(std::string const& text);
    int failures() const { return m_failures; }
    // The lines go to this descriptor from now on instead of standard
    // output: a host that closes its standard descriptors keeps a copy of
    // its output above them for the log. False when it cannot be used.
    bool writeTo(int fd);

private:
    int m_failures = 0;
    std::FILE* m_out = stdout;
};

} // namespace hxtest
