// Descriptors passed with a record on a real socket pair: they arrive as new
// descriptors of the same files, close-on-exec; a record with more than the
// receiver takes, or none, shows as such, and nothing that came stays open.

#include "wrapper/channel/ChannelSocket.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace
