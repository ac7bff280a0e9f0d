#include "support/hosts/CheckLog.h"

#include <cstdio>

namespace hxtest {

bool CheckLog::check(bool passed, std::string const& name, std::string const& why)
{
    if (passed) {
        std::printf("ok %s\n", name.c_str());
    } else {
        ++m_failures;
        std::printf("FAIL %s: %s\n", name.c_str(), why.empty() ? "failed" : why.c_str());
    }
    // The test reads the lines of a host that may be killed at its bound.
    std::fflush(stdout);
    return passed;
}

void CheckLog::note(std::string const& text)
{
    std::printf("note %s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace hxtest
