// A stand-in for the editor process, started by the effect exactly as the
// real one is (fd 3: the effect's socket, fd 4: the shared state, fd 5: a
// process descriptor of the host). It draws
// nothing: a test drives it over a control socket of its own and hears what
// it saw. Before it opens anything, it records what it was started with (its
// open descriptors, arguments, blocked and ignored signals), so a test sees
// the start-up the effect gave it, not the one this program made.
//
// The control socket's name comes from SWIVELO_FAKE_EDITOR_CONTROL (an
// abstract Unix socket name, SOCK_SEQPACKET). Each datagram is one line of
// text. The first one this program sends is
//   hello pid=<pid> ppid=<pid> host=<pid> fds=<n,n,...> argv=<a|b|...> sigblk=<hex> sigign=<hex>
//         state=<valid|invalid>
// (host: the process fd 5 is a descriptor of, from /proc/self/fdinfo/5), then
// Ready to the effect, unless SWIVELO_FAKE_EDITOR_READY is "manual". Then it
// sends "event open <window> <sequence>", "event close <sequence>",
// "event bad <why>" and "event eof" as the effect's records arrive, and
// answers every command with one "reply ..." datagram:
//   edit <id> <value>   BeginEdit, SetValue, EndEdit   -> reply ok <last sequence>
//   begin <id> | end <id> | set <id> <value>           -> reply ok <sequence>
//   raw <hex bytes>     the bytes as one record, as they are (a sequence
//                       number inside is the test's to choose)   -> reply ok
//   flood <id> <count>  count SetValue records with values cycling in 0..1
//                       (stops early when the socket is full)     -> reply ok <sent>
//   state               -> reply state changes=<n> applied=<n> bypassed=<0|1> text=<text>
//   values              -> reply values <hex bits> x 624
//   answer-close <0|1>  whether a Close is answered with Closed   -> reply ok
//   sweep <id> <count>  SetValue 0.5 for count ids from id on     -> reply ok <sent>
//   floodraw <hex> <n>  the bytes as one record, n times          -> reply ok <sent>
//   ready               sends Ready                                -> reply ok <sequence>
//   closed <answered>   sends Closed naming that Close            -> reply ok <sequence>
//   exit                ends the program at once (after the reply)
// Without the variable it exits. When the test's connection ends (the test
// drives another fake editor now) it goes on serving the effect alone,
// answering Close with Closed, until the effect ends it or its socket ends.

#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEffectSocket = 3;
constexpr int kStateFd = 4;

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

class FakeEditor
{
public:
    FakeEditor(int control, hx::SharedEditorState const* state)
        : m_control(control)
        , m_state(state)
    {
    }

    int run()
    {
        while (true) {
            pollfd fds[2] = {{kEffectSocket, POLLIN, 0}, {m_control, POLLIN, 0}};
            if (poll(fds, m_control >= 0 ? 2 : 1, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return 1;
            }
            if (fds[0].revents != 0 && !fromEffect()) {
                return 0;
            }
            if (m_control >= 0 && fds[1].revents != 0 && !fromTest()) {
                return 0;
            }
        }
    }

    void sendReady() { sendRecord(hx::EditorMessage::ready(++m_sequence)); }

    void say(std::string const& line)
    {
        if (m_control >= 0) {
            ::send(m_control, line.data(), line.size(), MSG_NOSIGNAL);
        }
    }

private:
    bool fromEffect()
    {
        unsigned char bytes[64];
        ssize_t const length = recv(kEffectSocket, bytes, sizeof bytes, 0);
        if (length <= 0) {
            say("event eof");
            return false;
        }
        hx::EditorMessage message;
        hx::EditorMessageError const error = hx::decodeFromEffect(bytes, static_cast<std::size_t>(length), message);
        if (error != hx::EditorMessageError::kAccepted) {
            say(std::string("event bad ") + hx::describe(error));
        } else if (message.type == hx::EditorMessage::kOpen) {
            say("event open " + std::to_string(message.window) + " " + std::to_string(message.sequence));
        } else {
            say("event close " + std::to_string(message.sequence));
            if (m_answerClose) {
                sendRecord(hx::EditorMessage::closed(++m_sequence, message.sequence));
            }
        }
        return true;
    }

    bool sendRecord(hx::EditorMessage const& message)
    {
        unsigned char bytes[hx::EditorMessage::BYTES];
        message.encode(bytes);
        return ::send(kEffectSocket, bytes, sizeof bytes, MSG_NOSIGNAL | MSG_DONTWAIT) ==
               static_cast<ssize_t>(sizeof bytes);
    }

    bool fromTest()
    {
        char buffer[4096];
        ssize_t const length = recv(m_control, buffer, sizeof buffer - 1, 0);
        if (length <= 0) {
            close(m_control);
            m_control = -1;
            return true;
        }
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
            std::vector<unsigned char> bytes;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
                bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
            }
            ::send(kEffectSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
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
            std::vector<unsigned char> bytes;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
                bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
            }
            int sent = 0;
            while (sent < count && ::send(kEffectSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                                       static_cast<ssize_t>(bytes.size())) {
                ++sent;
            }
            say("reply ok " + std::to_string(sent));
        } else if (verb == "ready") {
            sendRecord(hx::EditorMessage::ready(++m_sequence));
            say("reply ok " + std::to_string(m_sequence));
        } else if (verb == "closed" && command >> id) {
            sendRecord(hx::EditorMessage::closed(++m_sequence, static_cast<std::uint32_t>(id)));
            say("reply ok " + std::to_string(m_sequence));
        } else if (verb == "answer-close" && command >> id) {
            m_answerClose = id != 0;
            say("reply ok");
        } else if (verb == "exit") {
            say("reply ok");
            return false;
        } else {
            say("reply unknown command");
        }
        return true;
    }

    int m_control;
    hx::SharedEditorState const* m_state;
    std::uint32_t m_sequence = 0;
    bool m_answerClose = true;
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
    std::string host = "none";
    {
        std::ifstream info("/proc/self/fdinfo/5");
        std::string line;
        while (std::getline(info, line)) {
            if (line.rfind("Pid:", 0) == 0) {
                host = line.substr(4);
                host.erase(0, host.find_first_not_of(" \t"));
            }
        }
    }

    char const* const name = std::getenv("SWIVELO_FAKE_EDITOR_CONTROL");
    if (name == nullptr || name[0] == '\0') {
        std::fprintf(stderr, "fake editor: SWIVELO_FAKE_EDITOR_CONTROL is not set\n");
        return 2;
    }
    int const control = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t const length = std::min(std::strlen(name), sizeof address.sun_path - 2);
    std::memcpy(address.sun_path + 1, name, length); // abstract: a leading zero byte
    socklen_t const size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (control < 0 || connect(control, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        std::fprintf(stderr, "fake editor: no test at %s: %s\n", name, std::strerror(errno));
        return 2;
    }

    hx::SharedEditorState const* state = nullptr;
    void* const memory = mmap(nullptr, sizeof(hx::SharedEditorState), PROT_READ, MAP_SHARED, kStateFd, 0);
    if (memory != MAP_FAILED) {
        state = static_cast<hx::SharedEditorState const*>(memory);
    }
    bool const valid = state != nullptr && state->isValid();
    FakeEditor editor(control, state);
    editor.say("hello pid=" + std::to_string(getpid()) + " ppid=" + std::to_string(getppid()) + " host=" + host +
               " fds=" + fds + " argv=" + arguments + " sigblk=" + blocked + " sigign=" + ignored +
               " state=" + (valid ? "valid" : "invalid"));
    if (!valid) {
        return 3;
    }
    char const* const ready = std::getenv("SWIVELO_FAKE_EDITOR_READY");
    if (ready == nullptr || std::string(ready) != "manual") {
        editor.sendReady();
    }
    return editor.run();
}
