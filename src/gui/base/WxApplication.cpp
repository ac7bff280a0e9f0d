#include "gui/base/WxApplication.h"

#include <wx/image.h>
#include <wx/init.h>

// The toolkit makes the application object through this factory inside
// wxInitialize(); the plug-in has no main function of its own.
wxIMPLEMENT_APP_NO_MAIN(hx::WxApplication);

namespace hx {

namespace {

// Only touched on the host's user-interface thread.
int s_enterCount = 0;
bool s_joined = false;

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
