#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hx {
namespace test {

// A tiny HTTP server on 127.0.0.1 and a free port, for tests of code that
// makes requests. It answers one connection at a time with the next scripted
// reply, records every raw request, and stops by itself when destroyed.
class TestHttpServer
{
public:
    struct Reply
    {
        // Sent in order, with a pause between parts, so the client sees the
        // reply arrive in several pieces.
        std::vector<std::string> parts;
        int pauseBetweenPartsMs = 150;
        // Accept and read the request, then send nothing and hold the
        // connection open for this long (a server that does not answer).
        int silentForMs = 0;
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(TestHttpServer const&) = delete;
    TestHttpServer& operator=(TestHttpServer const&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(std::string const& path) const;

    // Replies for the coming connections, in order. A connection with no
    // reply left gets a 500.
    void addReply(Reply reply);
    // A complete HTTP/1.0 response with this status and body.
    static std::string response(int status, std::string const& body);
    // A reply of one part: status 200 and this body.
    static Reply ok(std::string const& body);
    // The same reply sent as two writes, split inside the body.
    static Reply okInTwoParts(std::string const& body, std::size_t splitAt);

    // The raw requests received so far (request line and headers).
    std::vector<std::string> requests() const;
    // The target of each request line: "/db.py?..." for "GET /db.py?... HTTP/1.0".
    std::vector<std::string> requestTargets() const;

    // A port on 127.0.0.1 where nothing listens (bound, then closed again).
    static int closedPort();

private:
    void run();
    void serve(int connection);

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Reply> m_replies;
    std::size_t m_nextReply = 0;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace test
} // namespace hx
