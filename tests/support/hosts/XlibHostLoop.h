#pragma once

#include "support/hosts/HostLoop.h"

#include <chrono>

typedef struct _XDisplay Display;

namespace hxtest {

// A host written on Xlib alone: top-level windows of its own, made with
// XCreateSimpleWindow in the host's colour (magenta, which the editor never
// paints), the top-level itself handed to effEditOpen; its own event loop
// reading the X connection and sending the editor idle every 33 ms (30 Hz)
// from the main thread. Loads plug-ins with RTLD_NOW | RTLD_LOCAL.
class XlibHostLoop : public HostLoop
{
public:
    XlibHostLoop();
    ~XlibHostLoop() override;
    XlibHostLoop(XlibHostLoop const&) = delete;
    XlibHostLoop& operator=(XlibHostLoop const&) = delete;

    bool isConnected() const { return m_display != nullptr; }

    int moduleFlags() const override;
    void* editorDisplay() const override { return m_display; }
    unsigned long openWindow(int index, int width, int height) override;
    void closeWindow(unsigned long area) override;
    void setIdle(std::function<void()> idle) override { m_idle = std::move(idle); }
    void runFor(int milliseconds) override;

private:
    Display* m_display;
    std::function<void()> m_idle;
    std::chrono::steady_clock::time_point m_nextIdle;
};

} // namespace hxtest
