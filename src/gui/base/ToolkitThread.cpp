#include "gui/base/ToolkitThread.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/thread.h>

#include <deque>
#include <mutex>
#include <utility>

namespace hx {

namespace {

// Tasks wait in a queue of our own, under a lock of our own, and the main
// context is only woken to drain it: the hand-over between threads is then
// ours to see (and a race checker's), not hidden inside GLib.
std::mutex s_mutex;
std::deque<std::function<void()>> s_tasks;
bool s_drainScheduled = false;

// Toolkit thread, from the main context.
gboolean drainTasks(gpointer)
{
    ToolkitThread::runPending();
    return G_SOURCE_REMOVE;
}

} // namespace

void ToolkitThread::runPending()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            if (s_tasks.empty()) {
                // A wake-up already on its way finds nothing and ends.
                s_drainScheduled = false;
                return;
            }
            task = std::move(s_tasks.front());
            s_tasks.pop_front();
        }
        task();
    }
}

bool ToolkitThread::isCurrent()
{
    return wxThread::IsMain();
}

void ToolkitThread::run(std::function<void()> task)
{
    if (!task) {
        return;
    }
    // Without the toolkit there is no window to protect and no thread of its own.
    if (wxTheApp == nullptr) {
        task();
        return;
    }
    if (isCurrent()) {
        // Work handed over earlier comes first: it may take down what this
        // task would otherwise outlive.
        runPending();
        task();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_tasks.push_back(std::move(task));
        if (s_drainScheduled) {
            return;
        }
        s_drainScheduled = true;
    }
    // Adding a source to the default main context is safe from any thread,
    // and wakes the thread that runs it.
    g_idle_add(drainTasks, nullptr);
}

} // namespace hx
