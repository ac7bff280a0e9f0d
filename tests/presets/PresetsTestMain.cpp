#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/string.h>

#include <cstdio>

namespace {

// Nothing from a file or the network may reach one of the toolkit's
// assertions; one that fires fails the running test.
void failOnToolkitAssert(wxString const& file, int line, wxString const& function, wxString const& condition,
                         wxString const& message)
{
    std::fprintf(stderr, "toolkit assertion %s:%d %s: %s %s\n", static_cast<char const*>(file.utf8_str()), line,
                 static_cast<char const*>(function.utf8_str()), static_cast<char const*>(condition.utf8_str()),
                 static_cast<char const*>(message.utf8_str()));
    ADD_FAILURE() << "toolkit assertion: " << condition.utf8_str() << " " << message.utf8_str();
}

} // namespace

// The library uses the toolkit's base (strings, dates, files), started as a
// console program starts it: no display.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(failOnToolkitAssert);
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    return RUN_ALL_TESTS();
}
