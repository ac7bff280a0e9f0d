// Descriptors passed with a record on a real socket pair: they arrive as new
// descriptors of the same files, close-on-exec; a record with more than the
// receiver takes, or none, shows as such, and nothing that came stays open.
// Where none is expected, a descriptor is refused by the kernel, or closed at
// once, never holding the receiving thread.

#include "wrapper/channel/ChannelSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using hx::ChannelSocket;

int openDescriptorCount()
{
    int count = 0;
    DIR* const dir = opendir("/proc/self/fd");
    while (dirent* entry = readdir(dir)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(dir);
    return count - 1;
}

bool sameFile(int a, int b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

class ChannelSocketTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0); }
    void TearDown() override
    {
        close(pair[0]);
        close(pair[1]);
    }
    // One record from the second end, with what came with it.
    struct Received
    {
        ChannelSocket::Result result = ChannelSocket::Result::kGone;
        unsigned char bytes[17] = {};
        std::size_t length = 0;
        int fds[ChannelSocket::MAX_DESCRIPTORS] = {};
        int count = 0;
    };
    Received receive()
    {
        Received got;
        got.result = ChannelSocket::receiveWithDescriptors(pair[1], got.bytes, sizeof got.bytes, &got.length, got.fds,
                                                           &got.count);
        return got;
    }

    int pair[2] = {-1, -1};
};

TEST_F(ChannelSocketTest, DescriptorsArriveWithTheirRecordCloseOnExec)
{
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    unsigned char const record[16] = {18, 0, 0, 0, 1};
    ASSERT_EQ(ChannelSocket::sendWithDescriptors(pair[0], record, sizeof record, pipes, 2),
              ChannelSocket::Result::kDone);
    Received const got = receive();
    ASSERT_EQ(got.result, ChannelSocket::Result::kDone);
    EXPECT_EQ(got.length, sizeof record);
    EXPECT_EQ(std::memcmp(got.bytes, record, sizeof record), 0);
    ASSERT_EQ(got.count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(sameFile(got.fds[i], pipes[i])) << i;
        EXPECT_NE(got.fds[i], pipes[i]);
        EXPECT_NE(fcntl(got.fds[i], F_GETFD) & FD_CLOEXEC, 0) << i;
        close(got.fds[i]);
    }
    close(pipes[0]);
    close(pipes[1]);

    // A record without any: none, and nothing waiting after it.
    ASSERT_EQ(ChannelSocket::send(pair[0], record, sizeof record), ChannelSocket::Result::kDone);
    Received const plain = receive();
    ASSERT_EQ(plain.result, ChannelSocket::Result::kDone);
    EXPECT_EQ(plain.count, 0);
    EXPECT_EQ(receive().result, ChannelSocket::Result::kWouldBlock);
}

TEST_F(ChannelSocketTest, MoreDescriptorsThanTakenAreAllClosedAndShowAsWrong)
{
    int const before = openDescriptorCount();
    // Two messages' worth of descriptors in one record, by hand: more than
    // the sender's own call allows.
    std::vector<int> sent;
    for (int i = 0; i < ChannelSocket::MAX_DESCRIPTORS + 2; ++i) {
        sent.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    unsigned char record[16] = {18};
    iovec data{record, sizeof record};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * (ChannelSocket::MAX_DESCRIPTORS + 2))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* const header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * sent.size());
    std::memcpy(CMSG_DATA(header), sent.data(), sizeof(int) * sent.size());
    ASSERT_EQ(sendmsg(pair[0], &message, 0), static_cast<ssize_t>(sizeof record));
    for (int fd : sent) {
        close(fd);
    }

    Received const got = receive();
    ASSERT_EQ(got.result, ChannelSocket::Result::kDone);
    EXPECT_EQ(got.count, -1);
    EXPECT_EQ(openDescriptorCount(), before) << "a descriptor that came stayed open";
}

// A TCP socket over loopback whose close waits out its linger time: data
// it cannot send (the peer reads nothing and its window is closed) and
// SO_LINGER on. Holds the peer and the listener; the socket itself is
// handed out.
class LingeringSocket
{
public:
    static constexpr int LINGER_SECONDS = 20;

    LingeringSocket()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 1) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        int const small = 4096;
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        setsockopt(m_socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return;
        }
        m_peer = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        setsockopt(m_peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        fcntl(m_socket, F_SETFL, O_NONBLOCK);
        std::vector<char> const bytes(4096, 'x');
        while (write(m_socket, bytes.data(), bytes.size()) > 0) {
            m_unsent = true;
        }
        fcntl(m_socket, F_SETFL, 0);
        linger const waits{1, LINGER_SECONDS};
        setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &waits, sizeof waits);
    }
    ~LingeringSocket()
    {
        for (int fd : {m_socket, m_peer, m_listener}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    bool isReady() const { return m_peer >= 0 && m_unsent; }
    // The caller's from now on.
    int take()
    {
        int const fd = m_socket;
        m_socket = -1;
        return fd;
    }

private:
    int m_listener = -1;
    int m_socket = -1;
    int m_peer = -1;
    bool m_unsent = false;
};

TEST_F(ChannelSocketTest, ADescriptorWhereNoneIsExpectedNeverHoldsTheReceiver)
{
    unsigned char const record[16] = {3, 0, 0, 0, 1};
    int const before = openDescriptorCount();

    // Where the kernel refuses them for this socket, the sender is told and
    // nothing arrives.
    int refusing[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, refusing), 0);
    if (ChannelSocket::refuseDescriptors(refusing[1])) {
        int const passed[] = {refusing[0]};
        EXPECT_EQ(ChannelSocket::sendWithDescriptors(refusing[0], record, sizeof record, passed, 1),
                  ChannelSocket::Result::kGone);
        EXPECT_EQ(ChannelSocket::send(refusing[0], record, sizeof record), ChannelSocket::Result::kDone)
            << "a record without any still passes";
        std::size_t length = 0;
        bool carried = true;
        unsigned char bytes[17] = {};
        EXPECT_EQ(ChannelSocket::receive(refusing[1], bytes, sizeof bytes, &length, &carried),
                  ChannelSocket::Result::kDone);
        EXPECT_FALSE(carried);
    }
    close(refusing[0]);
    close(refusing[1]);

    // Where it does not, the receive closes what came without waiting out
    // the socket's linger time, and says that it came.
    LingeringSocket lingering;
    ASSERT_TRUE(lingering.isReady());
    int const socket = lingering.take();
    ASSERT_EQ(ChannelSocket::sendWithDescriptors(pair[0], record, sizeof record, &socket, 1),
              ChannelSocket::Result::kDone);
    close(socket);
    std::size_t length = 0;
    bool carried = false;
    unsigned char bytes[17] = {};
    auto const started = std::chrono::steady_clock::now();
    ASSERT_EQ(ChannelSocket::receive(pair[1], bytes, sizeof bytes, &length, &carried), ChannelSocket::Result::kDone);
    long const tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(length, sizeof record);
    EXPECT_TRUE(carried);
    // Far above a receive's microseconds, far below the linger time.
    EXPECT_LT(tookMs, LingeringSocket::LINGER_SECONDS * 1000 / 4);
    // The listener and the peer.
    EXPECT_EQ(openDescriptorCount(), before + 2) << "the socket that came stayed open";
}

TEST_F(ChannelSocketTest, TheOtherEndsCloseIsGone)
{
    close(pair[0]);
    pair[0] = -1;
    EXPECT_EQ(receive().result, ChannelSocket::Result::kGone);
    unsigned char const record[16] = {18};
    int const none[] = {0};
    EXPECT_EQ(ChannelSocket::sendWithDescriptors(pair[1], record, 16, none, 1), ChannelSocket::Result::kGone);
    EXPECT_EQ(ChannelSocket::sendWithDescriptors(pair[1], record, 16, none, ChannelSocket::MAX_DESCRIPTORS + 1),
              ChannelSocket::Result::kGone);
}

// The other end closes with records of ours unread (the kernel then
// reports a reset first): what it sent before its close is still read, in
// order, and only then is it gone.
TEST_F(ChannelSocketTest, WhatTheOtherEndSentBeforeItsCloseIsReadWhateverItLeftUnread)
{
    unsigned char const unread[16] = {5};
    ASSERT_EQ(ChannelSocket::send(pair[1], unread, sizeof unread), ChannelSocket::Result::kDone);
    unsigned char const last[16] = {17, 0, 0, 0, 2};
    ASSERT_EQ(ChannelSocket::send(pair[0], last, sizeof last), ChannelSocket::Result::kDone);
    close(pair[0]);
    pair[0] = -1;
    Received const got = receive();
    ASSERT_EQ(got.result, ChannelSocket::Result::kDone);
    EXPECT_EQ(got.length, 16u);
    EXPECT_EQ(std::memcmp(got.bytes, last, sizeof last), 0);
    EXPECT_EQ(receive().result, ChannelSocket::Result::kGone);
}

} // namespace
