// Main of the GUI test executables: gtest reads its flags first, so that
// listing the tests (discovery) needs no display; then a logging assert
// handler replaces the toolkit's modal one, which would hang a headless run,
// and the toolkit is started with the application object of the executable
// (the editor's, when it is linked in).

#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

namespace hxtest {
void countToolkitAssert();
} // namespace hxtest

namespace {

void logToolkitAssert(wxString const& file, int line, wxString const& func, wxString const& cond, wxString const& msg)
{
    hxtest::countToolkitAssert();
    std::fprintf(stderr, "toolkit assertion: %s:%d %s: %s %s\n", static_cast<char const*>(file.utf8_str()), line,
                 static_cast<char const*>(func.utf8_str()), static_cast<char const*>(cond.utf8_str()),
                 static_cast<char const*>(msg.utf8_str()));
}

wxAppConsole* createPlainApp()
{
    return new wxApp;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    wxSetAssertHandler(logToolkitAssert);
    // An executable without an application factory of its own gets a plain GUI
    // application; without any, the toolkit would start a console one.
    if (wxApp::GetInitializerFunction() == nullptr) {
        wxApp::SetInitializerFunction(createPlainApp);
    }
    if (!wxInitialize()) {
        std::fprintf(stderr, "GUI tests: the toolkit did not start (is DISPLAY set?)\n");
        return 1;
    }
    // Log messages go to stderr, never to a dialog.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    int result = RUN_ALL_TESTS();
    wxUninitialize();
    return result;
}
