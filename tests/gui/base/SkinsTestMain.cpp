// Test main of the skin tests: a real toolkit on a real (virtual) display.
// A toolkit assertion fails the running test instead of opening a dialog.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

namespace {

void failOnToolkitAssert(wxString const& file, int line, wxString const& function, wxString const& condition,
                         wxString const& message)
{
    std::fprintf(stderr, "toolkit assertion %s:%d %s: %s %s\n", static_cast<char const*>(file.utf8_str()), line,
                 static_cast<char const*>(function.utf8_str()), static_cast<char const*>(condition.utf8_str()),
                 static_cast<char const*>(message.utf8_str()));
    ADD_FAILURE() << "toolkit assertion: " << condition.utf8_str() << " " << message.utf8_str();
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(failOnToolkitAssert);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start (no display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int const result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
