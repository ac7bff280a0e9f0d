#pragma once

#include <wx/timer.h>

#include <functional>
#include <vector>

namespace hxtest {

// A host's script run from its own event loop: a list of steps polled by a
// timer, as a host's user-interface timer runs its work. Each tick first
// calls the tick function (the host's editor idle), then the current step;
// a step that answers true is done and the next runs on the same tick. The
// loops a step starts (a modal dialog) do not stop the ticks, which come
// from the toolkit's main context.
class Script : public wxTimer
{
public:
    typedef std::function<bool()> Step;

    explicit Script(std::function<void()> tick);

    void add(Step step);
    // A step that runs once.
    void then(std::function<void()> action);
    // A step that lasts this long.
    void wait(int milliseconds);
    // A step that lasts until the condition holds, or at most this long (a
    // busy machine paints late; the checks after it tell what came).
    void waitUntil(std::function<bool()> condition, int milliseconds);
    // Runs the steps every tickMilliseconds; done runs after the last.
    void run(int tickMilliseconds, std::function<void()> done);
    // Skips every step not yet run; done still runs.
    void abort() { m_aborted = true; }

    void Notify() override;

private:
    std::function<void()> m_tick;
    std::function<void()> m_done;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_inStep = false;
    bool m_aborted = false;
};

} // namespace hxtest
