#pragma once

#include <functional>

namespace hxtest {

// Runs the toolkit's pending events: at most maxIterations GTK iterations,
// then the toolkit's own pending events. Returns the iterations run.
int pump(int maxIterations = 1000);

// Pumps until done() holds or timeoutMs has passed; returns done(). For
// waiting on the X server (a window mapped, a reparent done).
bool pumpUntil(std::function<bool()> const& done, int timeoutMs = 10000);

// Toolkit assertions logged by the handler the test main installs.
int toolkitAssertCount();
void resetToolkitAssertCount();

} // namespace hxtest
