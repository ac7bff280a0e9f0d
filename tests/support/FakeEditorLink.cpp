/*
 * Plays the editor side of a local control link. The listening object binds a sequenced-packet
 * socket in the Linux abstract namespace under a name unique to this process and instance, and
 * publishes that name in an environment variable for child processes started afterwards. accept
 * takes one session and parses its hello line into m_hello. command sends a request and returns
 * the text after "reply ", queueing any "event " messages met on the way for nextEvent. Every wait
 * is bounded by BOUND; a timeout shows as false or an empty string.
 */
#include "support/FakeEditorLink.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace hxtest {

namespace {

// The process id plus this counter gives each listening link a distinct name, even across
// processes.
std::atomic<int> s_links(0);

// One fake editor connects once per session, and blocks every session of
// its own while the queue is full: room for every instance a test makes.
constexpr int BACKLOG = 128;

sockaddr_un abstractAddress(std::string const& name, socklen_t& size)
{
    // Zero-initialisation leaves sun_path[0] null, which makes this an abstract-namespace address
    // with no file behind it.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most sizeof sun_path - 2 bytes are copied; a longer name is cut short.
    std::size_t const length = std::min(name.size(), sizeof address.sun_path - 2);
    std::memcpy(address.sun_path + 1, name.data(), length);
    // The size covers the family, the leading null and the name, with no terminator; abstract
    // names are matched on exactly these bytes.
    size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    return address;
}

bool waitReadable(int fd, std::chrono::milliseconds bound)
{
    pollfd readable{fd, POLLIN, 0};
    // Returns false on timeout as well as on a poll error.
    return poll(&readable, 1, static_cast<int>(bound.count())) > 0;
}

// "key=value" fields of the hello line; a value runs to the next space
// (the arguments never contain one).
std::string field(std::string const& line, std::string const& key)
{
    // The leading space keeps "pid" from matching inside " ppid=". For "hello pid=12 ppid=3",
    // field(line, "pid") gives "12", and a missing key gives "".
    std::string const marker = " " + key + "=";
    std::string::size_type const at = line.find(marker);
    if (at == std::string::npos) {
        return std::string();
    }
    std::string::size_type const start = at + marker.size();
    std::string::size_type const end = line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

// Gives the in-class constant a namespace-scope definition, which pre-C++17 rules require once
// BOUND is odr-used.
constexpr std::chrono::milliseconds FakeEditorLink::BOUND;

FakeEditorLink::FakeEditorLink()
    : m_name("swivelo-fake-editor-" + std::to_string(getpid()) + "-" + std::to_string(s_links++))
    , m_listener(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0))
    , m_ownsListener(true)
    , m_connection(-1)
{
    socklen_t size = 0;
    sockaddr_un const address = abstractAddress(m_name, size);
    // The variable is set only when socket, bind and listen all succeed; otherwise it is left as
    // it was and accept returns false.
    if (m_listener >= 0 && bind(m_listener, reinterpret_cast<sockaddr const*>(&address), size) == 0 &&
        listen(m_listener, BACKLOG) == 0) {
        setenv("SWIVELO_FAKE_EDITOR_CONTROL", m_name.c_str(), 1);
    }
}

// Shares the listening socket without owning it, so the destructor leaves both the socket and the
// variable alone; the listening link must outlive this one.
FakeEditorLink::FakeEditorLink(FakeEditorLink& listening)
    : m_name(listening.m_name)
    , m_listener(listening.m_listener)
    , m_ownsListener(false)
    , m_connection(-1)
{
}

FakeEditorLink::~FakeEditorLink()
{
    if (m_connection >= 0) {
        close(m_connection);
    }
    if (m_ownsListener) {
        // Only the owner unsets the variable, so later children no longer find a dead address.
        unsetenv("SWIVELO_FAKE_EDITOR_CONTROL");
        if (m_listener >= 0) {
            close(m_listener);
        }
    }
}

bool FakeEditorLink::accept()
{
    if (m_connection >= 0) {
        close(m_connection);
        m_connection = -1;
    }
    // Cleared before waiting, so a failed accept leaves no state from the previous session.
    m_events.clear();
    m_hello = Hello();
    if (m_listener < 0 || !waitReadable(m_listener, BOUND)) {
        return false;
    }
    m_connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    std::string line;
    // A session's first message must start with "hello "; otherwise accept returns false and
    // leaves the connection open.
    if (m_connection < 0 || !receive(line) || line.rfind("hello ", 0) != 0) {
        return false;
    }
    m_hello.pid = static_cast<pid_t>(std::atoi(field(line, "pid").c_str()));
    m_hello.parent = static_cast<pid_t>(std::atoi(field(line, "ppid").c_str()));
    std::string const host = field(line, "host");
    // "none" means there is no host pid and is stored as -1.
    m_hello.host = host == "none" ? -1 : static_cast<pid_t>(std::atoi(host.c_str()));
    m_hello.fds = field(line, "fds");
    std::stringstream arguments(field(line, "argv"));
    std::string argument;
    // argv arrives as one '|'-separated value.
    while (std::getline(arguments, argument, '|')) {
        m_hello.argv.push_back(argument);
    }
    m_hello.blockedSignals = field(line, "sigblk");
    m_hello.ignoredSignals = field(line, "sigign");
    m_hello.stateValid = field(line, "state") == "valid";
    // A missing numeric field becomes 0, because atoi of an empty string returns 0.
    m_hello.session = std::atoi(field(line, "session").c_str());
    return true;
}

bool FakeEditorLink::receive(std::string& line)
{
    if (m_connection < 0 || !waitReadable(m_connection, BOUND)) {
        return false;
    }
    // A sequenced-packet socket keeps message boundaries, so one recv returns one message of up to
    // 8192 bytes.
    std::string buffer(8192, '\0');
    ssize_t const length = recv(m_connection, &buffer[0], buffer.size(), 0);
    // 0 means the peer closed the connection.
    if (length <= 0) {
        return false;
    }
    line.assign(buffer.data(), static_cast<std::size_t>(length));
    return true;
}

std::string FakeEditorLink::command(std::string const& text)
{
    // MSG_NOSIGNAL makes a closed peer produce an error instead of a SIGPIPE that would end the
    // test process.
    if (m_connection < 0 || send(m_connection, text.data(), text.size(), MSG_NOSIGNAL) < 0) {
        return std::string();
    }
    std::string line;
    while (receive(line)) {
        // Events are queued in arrival order for nextEvent; lines that are neither event nor reply
        // are dropped.
        if (line.rfind("event ", 0) == 0) {
            m_events.push_back(line.substr(6));
        } else if (line.rfind("reply ", 0) == 0) {
            return line.substr(6);
        }
    }
    // Empty on timeout or a closed connection, as well as on a failed send.
    return std::string();
}

std::string FakeEditorLink::nextEvent()
{
    if (!m_events.empty()) {
        std::string const event = m_events.front();
        m_events.pop_front();
        return event;
    }
    std::string line;
    // When reading fresh messages, replies and other lines are discarded until an event arrives.
    while (receive(line)) {
        if (line.rfind("event ", 0) == 0) {
            return line.substr(6);
        }
    }
    return std::string();
}

FakeEditorLink::State FakeEditorLink::state()
{
    State state;
    std::string const reply = command("state");
    if (reply.rfind("state ", 0) != 0) {
        return state;
    }
    // The leading space lets field find the first key, which has no space before it in the reply.
    std::string const line = " " + reply.substr(6);
    state.changes = std::strtoul(field(line, "changes").c_str(), nullptr, 10);
    state.applied = std::strtoul(field(line, "applied").c_str(), nullptr, 10);
    state.bypassed = std::atoi(field(line, "bypassed").c_str());
    std::string::size_type const text = line.find(" text=");
    // text runs to the end of the reply and may contain spaces, so it must come last.
    state.text = text == std::string::npos ? std::string() : line.substr(text + 6);
    return state;
}

std::vector<std::uint32_t> FakeEditorLink::values()
{
    std::vector<std::uint32_t> bits;
    std::istringstream reply(command("values"));
    std::string word;
    reply >> word;
    if (word != "values") {
        return bits;
    }
    while (reply >> word) {
        // Each word is parsed as hexadecimal and kept as a raw 32-bit value.
        bits.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
    }
    return bits;
}

} // namespace hxtest
