#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace hx {
namespace test {

// Works a modal dialog from inside its own event loop, as a user would. The
// steps run in order from a GLib timeout, which the toolkit's modal loops
// (its own dialogs and GTK's message dialogs alike) keep running; a step
// returns true when it is done, and the next one starts on a later tick.
// When the steps are not done within the time given, the driver gives up:
// it calls giveUp (which should close the dialog) and stops, so a test that
// waits for a dialog that never behaves fails instead of hanging.
class ModalDialogDriver
{
public:
    struct Step
    {
        char const* what; // for the failure message
        std::function<bool()> run;
    };

    // Toolkit thread. Starts ticking at once.
    ModalDialogDriver(std::vector<Step> steps, std::function<void()> giveUp,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~ModalDialogDriver();
    ModalDialogDriver(ModalDialogDriver const&) = delete;
    ModalDialogDriver& operator=(ModalDialogDriver const&) = delete;

    // The step that was not done in time; empty when none.
    std::string const& stuckAt() const { return m_stuckAt; }

private:
    bool finished() const { return m_next == m_steps.size(); }
    static gboolean tick(gpointer self);

    std::vector<Step> m_steps;
    std::function<void()> m_giveUp;
    std::chrono::steady_clock::time_point m_deadline;
    std::size_t m_next = 0;
    std::string m_stuckAt;
    guint m_source = 0;
};

} // namespace test
} // namespace hx
