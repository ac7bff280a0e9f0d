/*
 * Writes each check and note as one line on standard output and counts the failed checks; every
 * line is flushed at once, so the reading test sees it immediately.
 */
#include "support/wxhost/CheckLog.h"

#include <cstdio>

namespace hxtest {

bool CheckLog::check(bool passed, std::string const& name, std::string const& detail)
{
    if (passed) {
        std::printf("ok: %s\n", name.c_str());
    } else {
        ++m_failures;
        std::printf("FAIL: %s: %s\n", name.c_str(), detail.c_str());
    }
    std::fflush(stdout);
    return passed;
}

void CheckLog::note(std::string const& text)
{
    std::printf("host: %s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace hxtest
