/*
 * Runs a queue of steps from a wxTimer: add, then, wait and waitUntil append steps, run starts the
 * timer, and Notify advances through the queue. A step is a function polled on each tick until it
 * returns true. waitUntil keeps its start time in state captured by the step, so the clock starts
 * when the step is first polled, not when it is added.
 */
#include "support/wxhost/Script.h"

#include <chrono>
#include <memory>

namespace hxtest {

Script::Script(std::function<void()> tick)
    : m_tick(std::move(tick))
{
}

void Script::add(Step step)
{
    m_steps.push_back(std::move(step));
}

void Script::then(std::function<void()> action)
{
    add([action]() {
        action();
        return true;
    });
}

void Script::wait(int milliseconds)
{
    // With an empty condition, `condition && condition()` is false, so only the time limit ends
    // the step.
    waitUntil(std::function<bool()>(), milliseconds);
}

void Script::waitUntil(std::function<bool()> condition, int milliseconds)
{
    // Shared pointers let a lambda without mutable change its state across polls, and every copy
    // of the std::function sees the same clock.
    auto started = std::make_shared<std::chrono::steady_clock::time_point>();
    auto begun = std::make_shared<bool>(false);
    add([started, begun, milliseconds, condition]() {
        auto const now = std::chrono::steady_clock::now();
        if (!*begun) {
            *begun = true;
            *started = now;
        }
        // For example, wait(0) finishes on its first poll.
        return (condition && condition()) || now - *started >= std::chrono::milliseconds(milliseconds);
    });
}

void Script::run(int tickMilliseconds, std::function<void()> done)
{
    m_done = std::move(done);
    Start(tickMilliseconds);
}

void Script::Notify()
{
    if (m_tick) {
        m_tick();
    }
    // A step that runs a nested loop (a pop-up menu of the editor, say)
    // must not be entered again from it.
    if (m_inStep) {
        return;
    }
    m_inStep = true;
    // Steps that finish at once run one after another on the same tick until one answers false.
    while (m_next < m_steps.size() && !m_aborted && m_steps[m_next]()) {
        ++m_next;
    }
    if (m_aborted && m_next < m_steps.size()) {
        m_next = m_steps.size();
    }
    m_inStep = false;
    if (m_next == m_steps.size()) {
        Stop();
        // Moving past the end means a tick still pending after Stop never matches size() again, so
        // done runs once.
        m_next = m_steps.size() + 1;
        if (m_done) {
            m_done();
        }
    }
}

} // namespace hxtest
