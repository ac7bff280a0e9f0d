#include "support/hosts/CheckLog.h"

#include <cstdio>

namespace hxtest {

bool CheckLog::check(bool passed, std::string const& name, std::string const& why)
{
    if (passed) {
        std::fprintf(m_out, "ok %s\n", name.c_str());
    } else {
        ++m_failures;
        std::fprintf(m_out, "FAIL %s: %s\n", name.c_str(), why.empty() ? "failed" : why.c_str());
    }
    // The test reads the lines of a host that may be killed at its bound.
    std::fflush(m_out);
    return passed;
}

void CheckLog::note(std::string const& text)
{
    std::fprintf(m_out, "note %s\n", text.c_str());
    std::fflush(m_out);
}

bool CheckLog::writeTo(int fd)
{
    std::FILE* const out = fdopen(fd, "w");
    if (out == nullptr) {
        return false;
    }
    std::fflush(m_out);
    m_out = out;
    return true;
}

} // namespace hxtest
