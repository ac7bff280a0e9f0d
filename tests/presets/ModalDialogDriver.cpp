/*
 * Runs a test's dialog steps from a GLib timeout, one attempt per tick, until every step reports
 * done or the deadline passes. The constructor registers the timeout at once. The source then ends
 * either by removing itself or through the destructor, whichever comes first.
 */
#include "presets/ModalDialogDriver.h"

namespace hx {
namespace test {

namespace {
// Often enough to follow a dialog, seldom enough to leave the loop its work.
constexpr guint kTickMs = 20;
} // namespace

ModalDialogDriver::ModalDialogDriver(std::vector<Step> steps, std::function<void()> giveUp,
                                     std::chrono::milliseconds timeout)
    : m_steps(std::move(steps))
    , m_giveUp(std::move(giveUp))
    , m_deadline(std::chrono::steady_clock::now() + timeout)
{
    m_source = g_timeout_add(kTickMs, &ModalDialogDriver::tick, this);
}

ModalDialogDriver::~ModalDialogDriver()
{
    if (m_source != 0)
        g_source_remove(m_source);
}

gboolean ModalDialogDriver::tick(gpointer self)
{
    ModalDialogDriver& driver = *static_cast<ModalDialogDriver*>(self);
    if (!driver.finished() && std::chrono::steady_clock::now() > driver.m_deadline) {
        driver.m_stuckAt = driver.m_steps[driver.m_next].what;
        // Marking every step as done makes this same tick end the source, so giveUp runs only
        // once.
        driver.m_next = driver.m_steps.size();
        driver.m_giveUp();
    } else if (!driver.finished() && driver.m_steps[driver.m_next].run()) {
        ++driver.m_next;
    }
    if (!driver.finished())
        return G_SOURCE_CONTINUE;
    // GLib destroys a source that returns G_SOURCE_REMOVE, so the id is zeroed here to keep the
    // destructor from removing it a second time.
    driver.m_source = 0;
    return G_SOURCE_REMOVE;
}

} // namespace test
} // namespace hx
