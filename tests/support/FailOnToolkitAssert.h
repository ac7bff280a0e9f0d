#pragma once

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>

namespace hxtest {

// An assert handler for test mains (wxSetAssertHandler): a toolkit assertion
// is printed and fails the running test, instead of opening a dialog or
// asking on the terminal.
inline void failOnToolkitAssert(wxString const& file, int line, wxString const& function, wxString const& condition,
                                wxString const& message)
{
    std::fprintf(stderr, "toolkit assertion %s:%d %s: %s %s\n", static_cast<char const*>(file.utf8_str()), line,
                 static_cast<char const*>(function.utf8_str()), static_cast<char const*>(condition.utf8_str()),
                 static_cast<char const*>(message.utf8_str()));
    ADD_FAILURE() << "toolkit assertion: " << condition.utf8_str() << " " << message.utf8_str();
}

} // namespace hxtest
