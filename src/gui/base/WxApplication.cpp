#include "gui/base/WxApplication.h"

#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

// The toolkit makes the application object through this factory inside
// wxInitialize(); the plug-in has no main function of its own.
wxIMPLEMENT_APP_NO_MAIN(hx::WxApplication);

namespace hx {

namespace {

// Only touched on the host's user-interface thread.
int s_enterCount = 0;
bool s_joined = false;
wxAssertHandler_t s_hostAssertHandler = nullptr;

// The toolkit's default answer to a failed check is a modal dialog with a
// nested main loop: inside a host it freezes the host, and the nested loop
// runs other work (our deferred teardown among it) in the middle of whatever
// failed. A line on standard error, once per place, and on.
void logAssertion(wxString const& file, int line, wxString const& function, wxString const& condition,
                  wxString const& message)
{
    static std::mutex mutex;
    static std::set<std::pair<std::string, int>> reported;
    std::string const place = file.ToStdString();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!reported.insert(std::make_pair(place, line)).second) {
            return;
        }
    }
    std::fprintf(stderr, "Swivelo: toolkit check failed at %s:%d in %s(): %s%s%s\n", place.c_str(), line,
                 function.ToStdString().c_str(), condition.ToStdString().c_str(), message.empty() ? "" : ": ",
                 message.ToStdString().c_str());
}

} // namespace

bool WxApplication::s_imageHandlerInitialized = false;

WxApplication::WxApplication() {}

WxApplication::~WxApplication() {}

bool WxApplication::OnInit()
{
    return true;
}

bool WxApplication::enter()
{
    if (s_enterCount > 0) {
        ++s_enterCount;
        return true;
    }
    if (wxTheApp != nullptr) {
        // The host runs the toolkit already: starting a second one in the same
        // process would initialise it twice.
        s_joined = true;
        s_enterCount = 1;
        return true;
    }
    if (!wxInitialize()) {
        // wxInitialize counts even a failed call; balance it so that a later
        // enter, with a display, starts afresh.
        wxUninitialize();
        return false;
    }
    s_joined = false;
    s_enterCount = 1;
    // Only in a toolkit we started: a host that runs it has its own handler.
    s_hostAssertHandler = wxSetAssertHandler(&logAssertion);
    return true;
}

void WxApplication::leave()
{
    if (s_enterCount == 0) {
        return;
    }
    --s_enterCount;
    if (s_enterCount > 0) {
        return;
    }
    if (!s_joined) {
        wxUninitialize();
        // The module stays loaded, but whoever starts the toolkit next
        // decides again.
        wxSetAssertHandler(s_hostAssertHandler);
        s_hostAssertHandler = nullptr;
    }
    s_joined = false;
}

int WxApplication::getEnterCount()
{
    return s_enterCount;
}

bool WxApplication::isJoined()
{
    return s_joined;
}

void WxApplication::initImageHandler()
{
    if (s_imageHandlerInitialized) {
        return;
    }
    wxImage::AddHandler(new wxXPMHandler);
    s_imageHandlerInitialized = true;
}

} // namespace hx
