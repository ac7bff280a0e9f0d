#include "gui/base/ToolkitThread.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/thread.h>

#include <utility>

namespace hx {

namespace {

// Toolkit thread, from the main context: runs one handed-over task once.
gboolean runTask(gpointer data)
{
    std::function<void()>* const task = static_cast<std::function<void()>*>(data);
    (*task)();
    delete task;
    return G_SOURCE_REMOVE;
}

} // namespace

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
    if (wxTheApp == nullptr || isCurrent()) {
        task();
        return;
    }
    // Adding a source to the default main context is safe from any thread,
    // and wakes the thread that runs it.
    g_idle_add(runTask, new std::function<void()>(std::move(task)));
}

} // namespace hx
