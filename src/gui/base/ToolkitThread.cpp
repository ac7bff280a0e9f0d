#include "gui/base/ToolkitThread.h"

#include <wx/thread.h>

namespace hx {

bool ToolkitThread::isCurrent()
{
    return wxThread::IsMain();
}

} // namespace hx
