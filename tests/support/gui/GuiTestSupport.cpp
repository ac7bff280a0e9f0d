/*
 * Keeps a plain file-level count of toolkit assertions, which the handler in the test main adds
 * to. It also pumps events: pump runs GTK iterations without blocking, then the toolkit's own
 * pending events. pumpUntil alternates checking the condition, pumping and sleeping 2 ms until the
 * condition holds or the deadline passes.
 */
#include "support/gui/GuiTestSupport.h"

#include <wx/app.h>

#include <gtk/gtk.h>

#include <chrono>
#include <thread>

namespace hxtest {

namespace {
int s_toolkitAsserts = 0;
} // namespace

void countToolkitAssert()
{
    ++s_toolkitAsserts;
}

int toolkitAssertCount()
{
    return s_toolkitAsserts;
}

void resetToolkitAssertCount()
{
    s_toolkitAsserts = 0;
}

int pump(int maxIterations)
{
    int iterations = 0;
    while (iterations < maxIterations && gtk_events_pending()) {
        // FALSE makes each iteration return instead of waiting for an event. The maxIterations cap
        // stops a source that keeps posting events from holding the loop forever.
        gtk_main_iteration_do(FALSE);
        ++iterations;
    }
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessPendingEvents();
    }
    return iterations;
}

bool pumpUntil(std::function<bool()> const& done, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace hxtest
