#include "support/FailOnToolkitAssert.h"

#include <gtest/gtest.h>
#include <wx/init.h>

// The library uses the toolkit's base (strings, dates, files), started as a
// console program starts it: no display. Nothing from a file or the network
// may reach one of the toolkit's assertions: one that fires fails the test.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(hxtest::failOnToolkitAssert);
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    return RUN_ALL_TESTS();
}
