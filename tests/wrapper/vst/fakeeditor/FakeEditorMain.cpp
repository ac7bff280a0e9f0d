// A stand-in for the editor process, started by the effect exactly as the
// real one is: one process per host, its control socket (the effect's
// Attach records, each with two descriptors: one instance's own socket and
// that instance's shared state) and a process descriptor of the host, on
// the descriptors EditorDescriptors names. It draws nothing: a test drives
// each instance's session over a connection of its own and hears what that
// session saw. Before it opens anything, it records what it was started
// with (its open descriptors, arguments, blocked and ignored signals,
// parent, host), so a test sees the start-up the effect gave it, not the
// one this program made.
//
// The test's control socket's name comes from SWIVELO_FAKE_EDITOR_CONTROL
// (an abstract Unix socket name, SOCK_SEQPACKET). Every Attach that decodes
// and carries two descriptors makes a session, and the session connects
// there anew, so a test with two instances sees two connections from one
// pid. Each datagram is one line of text. The first one a session sends is
//   hello pid=<pid> ppid=<pid> host=<pid> fds=<n,n,...> argv=<a|b|...> sigblk=<hex> sigign=<hex>
//         state=<valid|invalid> session=<n>
// (host: the process the host's process descriptor stands for, from
// /proc/self/fdinfo;
// session: 1 for the process's first session, 2 for its second, ...; the
// rest is the process's start-up, the same in every session's hello), then
// Ready to the effect on that session's socket, unless
// SWIVELO_FAKE_EDITOR_READY is "manual". A session whose state is invalid
// ends right after its hello. Then it sends "event open <window> <sequence>",
// "event close <sequence>", "event bad <why>" and "event eof" as the
// session's records arrive, and answers every command on its connection with
// one "reply ..." datagram, acting on that session only (its own sequence
// numbers, its own answer-close):
//   edit <id> <value>   BeginEdit, SetValue, EndEdit   -> reply ok <last sequence>
//   begin <id> | end <id> | set <id> <value>           -> reply ok <sequence>
//   raw <hex bytes>     the bytes as one record, as they are (a sequence
//                       number inside is the test's to choose)   -> reply ok
//   flood <id> <count>  count SetValue records with values cycling in 0..1
//                       (stops early when the socket is full)     -> reply ok <sent>
//   state               -> reply state changes=<n> applied=<n> bypassed=<0|1> text=<text>
//   values              -> reply values <hex bits> x 624
//   answer-close <0|1>  whether a Close is answered with Closed   -> reply ok
//   answer-close-after <ms>  a Close is answered with Closed ms milliseconds
//                       after it arrived (0: at once); the session serves
//                       its records and commands meanwhile      -> reply ok
//   sweep <id> <count>  SetValue 0.5 for count ids from id on     -> reply ok <sent>
//   floodraw <hex> <n>  the bytes as one record, n times          -> reply ok <sent>
//   floodthreads <hex> <threads> <ms>  the bytes as one record from that
//                       many threads for ms milliseconds, in batches of
//                       records per call, trying again as soon as they are
//                       given a core when the socket is full, so that they
//                       outpace the reader and the socket stays full;
//                       replies at once, and the next command waits for
//                       the threads                        -> reply ok
//   rawfds <hex> <n> <fds>  the bytes as one record, n times, each carrying
//                       fds copies of a descriptor of /dev/null (sent only
//                       where the effect's socket takes them) -> reply ok <sent>
//   ready               sends Ready                                -> reply ok <sequence>
//   closed <answered>   sends Closed naming that Close            -> reply ok <sequence>
//   drop                ends this session (after the reply): closes its
//                       socket, so the effect sees it end while the
//                       process lives on, and this connection
//   exit                ends the whole process, every session with it, at
//                       once (after the reply)
// With SWIVELO_FAKE_EDITOR_REFUSE_OPEN set, every Open is answered with
// OpenRefused, as for a host window that no longer exists.
// With SWIVELO_FAKE_EDITOR_CRASH_LOG set, the process appends one line to
// that file and kills itself with SIGKILL 50 ms later, before it reads
// anything: an editor that crashes at every start.
// A session whose socket ends says "event eof" and closes its connection;
// the process goes on serving the others. A refused Attach (a bad record,
// the wrong descriptors) closes what came with it and prints one line on
// standard error: no test hears of it, as no session was made. The end of
// the control socket ends the process with status 0. Without the variable
// it exits; a session that finds no test there ends at once, with one line
// on standard error. When a session's connection ends (the test drives another
// session now) that session goes on serving the effect alone, answering
// Close with Closed, until the effect ends it.

#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/channel/EditorDescriptors.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kControlSocket = hx::EditorDescriptors::CONTROL;
// Records a flooding thread hands the kernel per call.
constexpr int kFloodBatch = 64;

// Open descriptors, the listing's own left out.
std::string openDescriptors()
{
    DIR* const dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return "?";
    }
    int const own = dirfd(dir);
    std::vector<int> fds;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        int const fd = std::atoi(entry->d_name);
        if (fd != own) {
            fds.push_back(fd);
        }
    }
    closedir(dir);
    std::sort(fds.begin(), fds.end());
    std::string out;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        out += (i == 0 ? "" : ",") + std::to_string(fds[i]);
    }
    return out;
}

// A line of /proc/self/status ("SigBlk:\t0000...") without its name.
std::string statusField(char const* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string const prefix = std::string(name) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            std::string value = line.substr(prefix.size());
            value.erase(0, value.find_first_not_of(" \t"));
            return value;
        }
    }
    return "?";
}

// The process a pidfd stands for, "none" when the descriptor is not one.
std::string pidfdProcess(int fd)
{
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string line;
    std::string process = "none";
    while (std::getline(info, line)) {
        if (line.rfind("Pid:", 0) == 0) {
            process = line.substr(4);
            process.erase(0, process.find_first_not_of(" \t"));
        }
    }
    return process;
}

std::vector<unsigned char> fromHex(std::string const& hex)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A new connection to the test's control socket; -1 when there is none.
int connectToTest(std::string const& name)
{
    int const connection = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (connection < 0) {
        return -1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t const length = std::min(name.size(), sizeof address.sun_path - 2);
    std::memcpy(address.sun_path + 1, name.data(), length); // abstract: a leading zero byte
    socklen_t const size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        int const error = errno;
        close(connection);
        errno = error;
        return -1;
    }
    return connection;
}

// What a session's handler leaves behind it.
enum class Outcome
{
    kGoOn,
    // This session is over; the process goes on.
    kSessionEnded,
    // The whole process ends (the test's exit).
    kExit,
};

// One instance's editor: its socket and shared state from the effect, and
// the test's connection that drives it.
class Session
{
public:
    Session(int number, int socket, int stateFd, int connection)
        : m_number(number)
        , m_socket(socket)
        , m_stateFd(stateFd)
        , m_connection(connection)
    {
        // Mapped only when it is big enough to hold a state: reading past a
        // memfd's end would kill every session with SIGBUS.
        struct stat info
        {
        };
        if (fstat(m_stateFd, &info) == 0 && info.st_size >= static_cast<off_t>(sizeof(hx::SharedEditorState))) {
            void* const memory = mmap(nullptr, sizeof(hx::SharedEditorState), PROT_READ, MAP_SHARED, m_stateFd, 0);
            if (memory != MAP_FAILED) {
                m_state = static_cast<hx::SharedEditorState const*>(memory);
            }
        }
    }

    ~Session()
    {
        joinFlooders();
        if (m_state != nullptr) {
            munmap(const_cast<hx::SharedEditorState*>(m_state), sizeof(hx::SharedEditorState));
        }
        closeConnection();
        if (m_socket >= 0) {
            close(m_socket);
        }
        close(m_stateFd);
    }

    Session(Session const&) = delete;
    Session& operator=(Session const&) = delete;

    int number() const { return m_number; }
    int socket() const { return m_socket; }
    int connection() const { return m_connection; }
    bool stateValid() const { return m_state != nullptr && m_state->isValid(); }

    void sendReady() { sendRecord(hx::EditorMessage::ready(++m_sequence)); }

    // Sends the late answers that are due; the milliseconds until the next
    // one (-1 for none), for the process's poll.
    int answerLate()
    {
        auto const now = std::chrono::steady_clock::now();
        int wait = -1;
        std::vector<LateAnswer> later;
        for (LateAnswer const& answer : m_lateAnswers) {
            if (answer.due <= now) {
                sendAnswer(hx::EditorMessage::closed(++m_sequence, answer.close));
                continue;
            }
            later.push_back(answer);
            int const left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(answer.due - now).count());
            wait = wait < 0 ? left : std::min(wait, left);
        }
        m_lateAnswers = std::move(later);
        return wait;
    }

    void say(std::string const& line)
    {
        if (m_connection >= 0) {
            ::send(m_connection, line.data(), line.size(), MSG_NOSIGNAL);
        }
    }

    Outcome fromEffect()
    {
        unsigned char bytes[64];
        std::size_t length = 0;
        // As the real editor reads: what the effect sent before it closed its
        // end comes first, whatever it left unread of ours.
        hx::ChannelSocket::Result const result = hx::ChannelSocket::receive(m_socket, bytes, sizeof bytes, &length);
        if (result == hx::ChannelSocket::Result::kWouldBlock) {
            return Outcome::kGoOn;
        }
        if (result == hx::ChannelSocket::Result::kGone) {
            say("event eof");
            return Outcome::kSessionEnded;
        }
        hx::EditorMessage message;
        hx::EditorMessageError const error = hx::decodeFromEffect(bytes, length, message);
        if (error != hx::EditorMessageError::kAccepted) {
            say(std::string("event bad ") + hx::describe(error));
        } else if (message.type == hx::EditorMessage::kOpen) {
            say("event open " + std::to_string(message.window) + " " + std::to_string(message.sequence));
            if (std::getenv("SWIVELO_FAKE_EDITOR_REFUSE_OPEN") != nullptr) {
                sendAnswer(hx::EditorMessage::openRefused(++m_sequence, message.sequence));
            }
        } else {
            say("event close " + std::to_string(message.sequence));
            if (m_answerClose && m_answerDelay.count() == 0) {
                sendAnswer(hx::EditorMessage::closed(++m_sequence, message.sequence));
            } else if (m_answerClose) {
                m_lateAnswers.push_back({std::chrono::steady_clock::now() + m_answerDelay, message.sequence});
            }
        }
        return Outcome::kGoOn;
    }

    Outcome fromTest()
    {
        char buffer[4096];
        ssize_t const length = recv(m_connection, buffer, sizeof buffer - 1, MSG_DONTWAIT);
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return Outcome::kGoOn;
        }
        if (length <= 0) {
            closeConnection();
            return Outcome::kGoOn;
        }
        joinFlooders();
        std::istringstream command(std::string(buffer, static_cast<std::size_t>(length)));
        std::string verb;
        command >> verb;
        int id = 0;
        float value = 0.0f;
        if (verb == "edit" && command >> id >> value) {
            sendRecord(hx::EditorMessage::beginEdit(++m_sequence, id));
            sendRecord(hx::EditorMessage::setValue(++m_sequence, id, value));
            sendRecord(hx::EditorMessage::endEdit(++m_sequence, id));
            say("reply ok " + std::to_string(m_sequence));
        } else if (verb == "begin" && command >> id) {
            sendRecord(hx::EditorMessage::beginEdit(++m_sequence, id));
            say("reply ok " + std::to_string(m_sequence));
        } else if (verb == "end" && command >> id) {
            sendRecord(hx::EditorMessage::endEdit(++m_sequence, id));
            say("reply ok " + std::to_string(m_sequence));
        } else if (verb == "set" && command >> id >> value) {
            sendRecord(hx::EditorMessage::setValue(++m_sequence, id, value));
            say("reply ok " + std::to_string(m_sequence));
        } else if (verb == "raw") {
            std::string hex;
            command >> hex;
            std::vector<unsigned char> const bytes = fromHex(hex);
            ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            say("reply ok");
        } else if (verb == "flood" && command >> id >> value) {
            int const count = static_cast<int>(value);
            int sent = 0;
            while (sent < count && sendRecord(hx::EditorMessage::setValue(++m_sequence, id, (sent % 11) / 10.0f))) {
                ++sent;
            }
            say("reply ok " + std::to_string(sent));
        } else if (verb == "state") {
            std::string text;
            std::uint32_t seen = 0xFFFFFFFFu;
            m_state->loadText(text, seen);
            say("reply state changes=" + std::to_string(m_state->valueChanges.load()) +
                " applied=" + std::to_string(m_state->appliedEditSequence.load()) +
                " bypassed=" + std::to_string(m_state->bypassed.load()) + " text=" + text);
        } else if (verb == "values") {
            std::string out = "reply values";
            char word[16];
            for (int i = 0; i < hx::SharedEditorState::PARAMETER_COUNT; ++i) {
                std::snprintf(word, sizeof word, " %08x", static_cast<unsigned>(m_state->values[i].load()));
                out += word;
            }
            say(out);
        } else if (verb == "sweep" && command >> id >> value) {
            int const count = static_cast<int>(value);
            int sent = 0;
            while (sent < count && sendRecord(hx::EditorMessage::setValue(++m_sequence, id + sent, 0.5f))) {
                ++sent;
            }
            say("reply ok " + std::to_string(sent));
        } else if (verb == "floodraw") {
            std::string hex;
            int count = 0;
            command >> hex >> count;
            std::vector<unsigned char> const bytes = fromHex(hex);
            int sent = 0;
            while (sent < count && ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                                       static_cast<ssize_t>(bytes.size())) {
                ++sent;
            }
            say("reply ok " + std::to_string(sent));
        } else if (verb == "floodthreads") {
            std::string hex;
            int threads = 0;
            int milliseconds = 0;
            command >> hex >> threads >> milliseconds;
            std::vector<unsigned char> const bytes = fromHex(hex);
            auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
            int const socket = m_socket;
            for (int t = 0; t < threads; ++t) {
                m_flooders.emplace_back([bytes, until, socket] {
                    // One record per call, or a wait for the socket's room
                    // (the kernel wakes a writer only once three quarters
                    // are read), lets a reader catch up and find the socket
                    // empty: then reading until it is empty ends soon, and
                    // looks like reading within a budget. A full socket
                    // makes a writer give way rather than spin, so that the
                    // flood does not starve the reader's thread of a core.
                    std::vector<unsigned char> record = bytes;
                    iovec part{record.data(), record.size()};
                    std::vector<mmsghdr> batch(kFloodBatch);
                    for (mmsghdr& one : batch) {
                        one.msg_hdr.msg_iov = &part;
                        one.msg_hdr.msg_iovlen = 1;
                    }
                    while (std::chrono::steady_clock::now() < until) {
                        if (::sendmmsg(socket, batch.data(), kFloodBatch, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                                return;
                            }
                            std::this_thread::yield();
                        }
                    }
                });
            }
            say("reply ok");
        } else if (verb == "rawfds") {
            std::string hex;
            int count = 0;
            int fds = 0;
            command >> hex >> count >> fds;
            say("reply ok " + std::to_string(sendWithDescriptors(m_socket, fromHex(hex), count, fds)));
        } else if (verb == "ready") {
            sendRecord(hx::EditorMessage::ready(++m_sequence));
            say("reply ok " + std::to_string(m_sequence));
        } else if (verb == "closed" && command >> id) {
            sendRecord(hx::EditorMessage::closed(++m_sequence, static_cast<std::uint32_t>(id)));
            say("reply ok " + std::to_string(m_sequence));
        } else if (verb == "answer-close" && command >> id) {
            m_answerClose = id != 0;
            m_answerDelay = std::chrono::milliseconds(0);
            say("reply ok");
        } else if (verb == "answer-close-after" && command >> id) {
            m_answerClose = true;
            m_answerDelay = std::chrono::milliseconds(std::max(id, 0));
            say("reply ok");
        } else if (verb == "drop") {
            say("reply ok");
            return Outcome::kSessionEnded;
        } else if (verb == "exit") {
            say("reply ok");
            return Outcome::kExit;
        } else {
            say("reply unknown command");
        }
        return Outcome::kGoOn;
    }

private:
    // Sends the record count times, each with fds copies of a descriptor
    // of /dev/null; how many went.
    static int sendWithDescriptors(int socket, std::vector<unsigned char> bytes, int count, int fds)
    {
        int const null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null < 0) {
            return 0;
        }
        std::vector<int> copies(static_cast<std::size_t>(std::max(1, std::min(fds, 253))), null);
        std::vector<char> control(CMSG_SPACE(sizeof(int) * copies.size()));
        int sent = 0;
        for (; sent < count; ++sent) {
            iovec data{bytes.data(), bytes.size()};
            msghdr message{};
            message.msg_iov = &data;
            message.msg_iovlen = 1;
            message.msg_control = control.data();
            message.msg_controllen = control.size();
            cmsghdr* const header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int) * copies.size());
            std::memcpy(CMSG_DATA(header), copies.data(), sizeof(int) * copies.size());
            if (::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                break;
            }
        }
        close(null);
        return sent;
    }

    bool sendRecord(hx::EditorMessage const& message)
    {
        unsigned char bytes[hx::EditorMessage::BYTES];
        message.encode(bytes);
        return ::send(m_socket, bytes, sizeof bytes, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof bytes);
    }

    // An answer waits for room (as the real editor's queue does) while a
    // flood fills the socket, for 2 s at most.
    void sendAnswer(hx::EditorMessage const& message)
    {
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!sendRecord(message) && (errno == EAGAIN || errno == EWOULDBLOCK) &&
               std::chrono::steady_clock::now() < until) {
            pollfd writable{m_socket, POLLOUT, 0};
            poll(&writable, 1, 10);
        }
    }

    void closeConnection()
    {
        if (m_connection >= 0) {
            close(m_connection);
            m_connection = -1;
        }
    }

    int const m_number;
    int m_socket;
    int const m_stateFd;
    int m_connection;
    hx::SharedEditorState const* m_state = nullptr;
    std::uint32_t m_sequence = 0;
    bool m_answerClose = true;
    // answer-close-after: the Closes still to be answered, and when.
    struct LateAnswer
    {
        std::chrono::steady_clock::time_point due;
        std::uint32_t close;
    };
    std::chrono::milliseconds m_answerDelay{0};
    std::vector<LateAnswer> m_lateAnswers;
    std::vector<std::thread> m_flooders;

    void joinFlooders()
    {
        for (std::thread& flooder : m_flooders) {
            flooder.join();
        }
        m_flooders.clear();
    }
};

class FakeEditor
{
public:
    FakeEditor(std::string control, std::string startUp, bool manualReady)
        : m_control(std::move(control))
        , m_startUp(std::move(startUp))
        , m_manualReady(manualReady)
    {
    }

    // The process's status when it ends.
    int run()
    {
        std::vector<pollfd> fds;
        std::vector<Session*> polled;
        while (true) {
            // The control socket first, then each session's socket and, while
            // it has one, its connection: polled[i] owns fds[1 + 2 * i] and
            // fds[2 + 2 * i] (a negative fd is not polled).
            fds.assign(1, pollfd{kControlSocket, POLLIN, 0});
            polled.clear();
            int timeout = -1;
            for (std::unique_ptr<Session> const& session : m_sessions) {
                polled.push_back(session.get());
                fds.push_back(pollfd{session->socket(), POLLIN, 0});
                fds.push_back(pollfd{session->connection(), POLLIN, 0});
                int const due = session->answerLate();
                if (due >= 0 && (timeout < 0 || due < timeout)) {
                    timeout = due;
                }
            }
            if (poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                std::fprintf(stderr, "fake editor: poll failed: %s\n", std::strerror(errno));
                return 1;
            }
            std::vector<Session*> ended;
            for (std::size_t i = 0; i < polled.size(); ++i) {
                Session* const session = polled[i];
                Outcome outcome = Outcome::kGoOn;
                if (fds[1 + 2 * i].revents != 0) {
                    outcome = session->fromEffect();
                }
                if (outcome == Outcome::kGoOn && fds[2 + 2 * i].revents != 0 && session->connection() >= 0) {
                    outcome = session->fromTest();
                }
                if (outcome == Outcome::kExit) {
                    return 0;
                }
                if (outcome == Outcome::kSessionEnded) {
                    ended.push_back(session);
                }
            }
            m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                            [&ended](std::unique_ptr<Session> const& session) {
                                                return std::find(ended.begin(), ended.end(), session.get()) !=
                                                       ended.end();
                                            }),
                             m_sessions.end());
            if (fds[0].revents != 0 && !fromControl()) {
                return 0;
            }
        }
    }

private:
    // One record from the effect's control socket; false at its end.
    bool fromControl()
    {
        unsigned char bytes[64];
        std::size_t length = 0;
        int received[hx::ChannelSocket::MAX_DESCRIPTORS];
        int count = 0;
        hx::ChannelSocket::Result const result =
            hx::ChannelSocket::receiveWithDescriptors(kControlSocket, bytes, sizeof bytes, &length, received, &count);
        if (result == hx::ChannelSocket::Result::kWouldBlock) {
            return true;
        }
        if (result == hx::ChannelSocket::Result::kGone) {
            return false;
        }
        hx::EditorMessage message;
        hx::EditorMessageError const error =
            length > sizeof bytes ? hx::EditorMessageError::kWrongLength : hx::decodeAttach(bytes, length, message);
        if (error != hx::EditorMessageError::kAccepted || count != 2) {
            for (int i = 0; i < count; ++i) {
                close(received[i]);
            }
            std::fprintf(stderr, "fake editor: refused an Attach: %s\n",
                         error != hx::EditorMessageError::kAccepted ? hx::describe(error)
                         : count < 0                                ? "wrong descriptors"
                                                                    : "not two descriptors");
            return true;
        }
        int const number = ++m_sessionsMade;
        int const connection = connectToTest(m_control);
        if (connection < 0) {
            std::fprintf(stderr, "fake editor: no test at %s for session %d: %s\n", m_control.c_str(), number,
                         std::strerror(errno));
        }
        std::unique_ptr<Session> session(new Session(number, received[0], received[1], connection));
        if (connection < 0) {
            // Its socket closes with it: the effect sees this session end, as
            // it saw a fake editor with no test end.
            return true;
        }
        bool const valid = session->stateValid();
        session->say(m_startUp + " state=" + (valid ? "valid" : "invalid") + " session=" + std::to_string(number));
        if (!valid) {
            return true;
        }
        if (!m_manualReady) {
            session->sendReady();
        }
        m_sessions.push_back(std::move(session));
        return true;
    }

    std::string const m_control;
    // The hello's start-up fields.
    std::string const m_startUp;
    bool const m_manualReady;
    int m_sessionsMade = 0;
    std::vector<std::unique_ptr<Session>> m_sessions;
};

} // namespace

int main(int argc, char** argv)
{
    // What the effect started us with, before this program opens anything.
    std::string const fds = openDescriptors();
    std::string arguments;
    for (int i = 0; i < argc; ++i) {
        arguments += (i == 0 ? "" : "|") + std::string(argv[i]);
    }
    std::string const blocked = statusField("SigBlk");
    std::string const ignored = statusField("SigIgn");
    pid_t const parent = getppid();
    std::string const host = pidfdProcess(hx::EditorDescriptors::HOST_PROCESS);

    if (char const* const crashLog = std::getenv("SWIVELO_FAKE_EDITOR_CRASH_LOG")) {
        if (std::FILE* const log = std::fopen(crashLog, "a")) {
            std::fprintf(log, "start %ld\n", static_cast<long>(getpid()));
            std::fclose(log);
        }
        // After the effect attached its instance, as a toolkit that fails
        // to start would end.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(getpid(), SIGKILL);
    }
    char const* const name = std::getenv("SWIVELO_FAKE_EDITOR_CONTROL");
    if (name == nullptr || name[0] == '\0') {
        std::fprintf(stderr, "fake editor: SWIVELO_FAKE_EDITOR_CONTROL is not set\n");
        return 2;
    }
    char const* const ready = std::getenv("SWIVELO_FAKE_EDITOR_READY");
    FakeEditor editor(name,
                      "hello pid=" + std::to_string(getpid()) + " ppid=" + std::to_string(parent) + " host=" + host +
                          " fds=" + fds + " argv=" + arguments + " sigblk=" + blocked + " sigign=" + ignored,
                      ready != nullptr && std::string(ready) == "manual");
    return editor.run();
}
