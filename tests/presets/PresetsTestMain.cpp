#include <gtest/gtest.h>
#include <wx/init.h>

// The exchange's sockets need the toolkit started, as the editor starts it;
// a console start needs no display.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    return RUN_ALL_TESTS();
}
