#pragma once

namespace hx {

// Tells the toolkit's thread (the one that started the toolkit) from others.
class ToolkitThread
{
public:
    // Any thread.
    static bool isCurrent();
};

} // namespace hx
