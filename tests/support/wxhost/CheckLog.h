#pragma once

#include <string>

namespace hxtest {

// What the wx test host found, one line per check on standard output, read
// by the test that started it: "ok: <name>" or "FAIL: <name>: <detail>".
class CheckLog
{
public:
    // Prints the check's line; true when it passed.
    bool check(bool passed, std::string const& name, std::string const& detail = std::string());
    // A line that is not a check ("host: ...").
    void note(std::string const& text);
    int failures() const { return m_failures; }

private:
    int m_failures = 0;
};

} // namespace hxtest
