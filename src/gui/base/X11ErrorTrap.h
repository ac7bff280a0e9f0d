#pragma once

namespace hx {

// X errors caused by a host window that is bad or already gone (and by our
// own windows inside it, which go with it) are trapped for the lifetime of
// this object instead of reaching the toolkit's handler, which would end the
// host's process. Toolkit thread only; nests.
class X11ErrorTrap
{
public:
    X11ErrorTrap();
    // Ends the trap after waiting for the server's answer to every request
    // made inside it.
    ~X11ErrorTrap();
    X11ErrorTrap(X11ErrorTrap const&) = delete;
    X11ErrorTrap& operator=(X11ErrorTrap const&) = delete;

    // Ends the trap now: true when any request made inside it failed.
    bool failed();

private:
    bool m_active;
};

} // namespace hx
