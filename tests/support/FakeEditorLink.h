#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hxtest {

// The test's end of the fake editor program (tests/wrapper/vst/fakeeditor):
// a listening control socket whose name it puts into the environment
// (SWIVELO_FAKE_EDITOR_CONTROL), so every fake editor the effect starts from
// then on connects here. The effect starts one fake editor per host (fd 3
// its control socket, fd 4 a pidfd of the host) and attaches each instance
// to it as a session (that instance's socket and shared state); every
// session connects here anew, so a test with two instances sees two
// connections from one pid. One session at a time is driven: accept() takes
// the next connection that came and reads its hello; the session it leaves
// goes on serving its effect alone.
//
// Every wait is bounded (BOUND): a fake editor that never comes or never
// answers fails the test instead of hanging it. Host threads only; not
// thread-safe.
class FakeEditorLink
{
public:
    static constexpr std::chrono::milliseconds BOUND{10000};

    // What the fake editor was started with.
    struct Hello
    {
        pid_t pid = -1;
        pid_t parent = -1;
        // The process its descriptor 4 is a pidfd of; -1 when it is none.
        pid_t host = -1;
        std::string fds;
        std::vector<std::string> argv;
        std::string blockedSignals;
        std::string ignoredSignals;
        // The shared state that came with this session's Attach.
        bool stateValid = false;
        // 1 for the process's first session, 2 for its second, ...
        int session = 0;
    };

    // Sets the environment variable (before any thread of the test runs the
    // effect); the destructor removes it again.
    FakeEditorLink();
    // A second end on the same listening socket, to drive another session
    // at the same time; `listening` must outlive it.
    explicit FakeEditorLink(FakeEditorLink& listening);
    ~FakeEditorLink();
    FakeEditorLink(FakeEditorLink const&) = delete;
    FakeEditorLink& operator=(FakeEditorLink const&) = delete;

    // Takes the next session that connects (closing the one driven so far)
    // and reads its hello; false when none came.
    bool accept();
    bool isConnected() const { return m_connection >= 0; }
    Hello const& hello() const { return m_hello; }

    // Sends one command and waits for its reply (the text after "reply "),
    // keeping the events that arrive meanwhile. Empty when none came.
    std::string command(std::string const& text);
    // Waits for the next event (the text after "event "); empty when none came.
    std::string nextEvent();
    // Events that arrived and were not taken yet, without waiting.
    std::deque<std::string> const& pendingEvents() const { return m_events; }

    // The shared state as the fake editor reads it.
    struct State
    {
        unsigned long changes = 0;
        unsigned long applied = 0;
        int bypassed = -1;
        std::string text;
    };
    State state();
    // The 624 plain values' bits.
    std::vector<std::uint32_t> values();

private:
    // One datagram, waiting up to BOUND; false when none came.
    bool receive(std::string& line);

    std::string m_name;
    int m_listener;
    bool m_ownsListener;
    int m_connection;
    Hello m_hello;
    std::deque<std::string> m_events;
};

} // namespace hxtest
