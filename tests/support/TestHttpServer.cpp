#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace hx {
namespace test {

namespace {

// Bounds that keep a broken client from holding the test up.
constexpr std::size_t kMaxRequestBytes = 1 << 20;
constexpr int kPollIntervalMs = 20;
constexpr int kRequestReadLimitMs = 5000;

// Binds with port 0 and reads back the port the system chose through getsockname. On failure it
// closes the socket and throws, so the caller gets either a bound descriptor or an exception.
int bindLoopback(int& port)
{
    int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("TestHttpServer: socket() failed");
    int const one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system picks a free port
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("TestHttpServer: bind() failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Loops because send may write fewer bytes than asked. MSG_NOSIGNAL turns a write to a peer that
// closed into an error return instead of a SIGPIPE that would end the test process.
void sendAll(int fd, std::string const& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t const n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return; // the client went away; nothing more to do
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

TestHttpServer::TestHttpServer()
{
    m_listenFd = bindLoopback(m_port);
    if (::listen(m_listenFd, 8) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("TestHttpServer: listen() failed");
    }
    // The thread starts only after listen has succeeded, because run polls m_listenFd from its
    // first pass.
    m_thread = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer()
{
    // run checks m_stop after each poll of at most 20 ms, so the join returns soon. The listening
    // socket is closed only once no thread polls it.
    m_stop = true;
    m_thread.join();
    ::close(m_listenFd);
}

std::string TestHttpServer::url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void TestHttpServer::addReply(Reply reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.push_back(std::move(reply));
}

std::string TestHttpServer::response(int status, std::string const& body)
{
    return "HTTP/1.0 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n\r\n" + body;
}

TestHttpServer::Reply TestHttpServer::ok(std::string const& body)
{
    Reply reply;
    reply.parts.push_back(response(200, body));
    return reply;
}

TestHttpServer::Reply TestHttpServer::okInTwoParts(std::string const& body, std::size_t splitAt)
{
    std::string const whole = response(200, body);
    // The cut is the header length plus splitAt, clamped to the body length. For body "hello" and
    // splitAt 2, the first part is the headers and "he" and the second is "llo". A splitAt of 9
    // leaves the second part empty.
    std::size_t const cut = whole.size() - body.size() + std::min(splitAt, body.size());
    Reply reply;
    reply.parts.push_back(whole.substr(0, cut));
    reply.parts.push_back(whole.substr(cut));
    return reply;
}

std::vector<std::string> TestHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> TestHttpServer::requestTargets() const
{
    std::vector<std::string> targets;
    for (std::string const& request : requests()) {
        std::size_t const first = request.find(' ');
        // The target is the text between the first two spaces. A request with fewer than two
        // spaces, such as an empty one recorded after a read timed out, gives an empty target, so
        // this list stays index-aligned with requests().
        std::size_t const second = first == std::string::npos ? first : request.find(' ', first + 1);
        targets.push_back(second == std::string::npos ? std::string() : request.substr(first + 1, second - first - 1));
    }
    return targets;
}

int TestHttpServer::closedPort()
{
    int port = 0;
    ::close(bindLoopback(port));
    return port;
}

void TestHttpServer::run()
{
    while (!m_stop) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        // A timeout or a poll error loops back so that m_stop is checked again.
        if (::poll(&waiting, 1, kPollIntervalMs) <= 0)
            continue;
        int const connection = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serve(connection);
        ::close(connection);
    }
}

void TestHttpServer::serve(int connection)
{
    int const one = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // The request ends with its blank line; a GET has no body.
    std::string request;
    auto const readUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestReadLimitMs);
    // Reading ends at the blank line, at 1 MiB, on stop, after 5 s, or when recv reports the
    // client closed or failed. Whatever was read is recorded even when it is incomplete.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes && !m_stop &&
           std::chrono::steady_clock::now() < readUntil) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, kPollIntervalMs) <= 0)
            continue;
        char buffer[4096];
        ssize_t const n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }

    Reply reply;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        // Each connection uses up one scripted reply, in the order added. Once they run out, every
        // further connection gets the 500 reply.
        if (m_nextReply < m_replies.size())
            reply = m_replies[m_nextReply++];
        else
            reply.parts.push_back(response(500, "no reply scripted"));
    }

    if (reply.silentForMs > 0) {
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.silentForMs);
        // A silent reply sends nothing. A peek that reads 0 bytes or fails means the client
        // closed, which ends the wait early. Otherwise the connection is closed by run after
        // silentForMs.
        while (!m_stop && std::chrono::steady_clock::now() < until) {
            pollfd closed{connection, POLLIN, 0};
            char byte;
            if (::poll(&closed, 1, kPollIntervalMs) > 0 && ::recv(connection, &byte, 1, MSG_PEEK) <= 0)
                return; // the client gave up
        }
        return;
    }
    // After the last part, shutdown half-closes the socket. With Connection: close and no
    // Content-Length, this end of stream is what tells the client the response is complete.
    for (std::size_t i = 0; i < reply.parts.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseBetweenPartsMs));
        sendAll(connection, reply.parts[i]);
    }
    ::shutdown(connection, SHUT_WR);
}

} // namespace test
} // namespace hx
