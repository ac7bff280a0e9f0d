// The editor's edits as records on the private socket: begin, value and end
// with increasing sequence numbers, values normalised as the host sees them,
// nothing lost or reordered when the socket is full for a while.

#include "EditorChannelFixture.h"

#include <cmath>
#include <limits>

namespace {

using hx::EditorMessage;
using hxtest::EditorChannelFixture;

struct EditorEditSenderTest : EditorChannelFixture
{
};

struct EditCase
{
    char const* what;
    int id;
    float plain;
    float host;
};

TEST_F(EditorEditSenderTest, EditsBecomeBeginValueEndRecordsWithIncreasingSequences)
{
    constexpr float kTolerance = 1e-6f;
    EditCase const cases[] = {
        // Loop Length has 18 entries: entry 4 is 4/18 to the host.
        {"menu entry", 0, 4.0f, 4.0f / 18.0f},
        {"LFO type, two entries", 4, 1.0f, 0.5f},
        {"speed", 5, 0.6f, 0.6f},
        {"point X", pointId(2, 3, 0), 0.125f, 0.125f},
        {"point Y beyond the top, bounded", pointId(2, 3, 1), 1.5f, 1.0f},
        {"point type", pointId(7, 0, 2), 0.75f, 0.75f},
        {"not a number, as 0", pointId(7, 0, 1), std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    std::uint32_t expected = 0;
    for (EditCase const& c : cases) {
        mirrorGraph.beginEdit(c.id);
        mirrorGraph.setParameterAutomated(c.id, c.plain);
        mirrorGraph.endEdit(c.id);
        std::vector<EditorMessage> const messages = receiveAll();
        ASSERT_EQ(messages.size(), 3u) << c.what;
        EditorMessage::Type const types[] = {EditorMessage::kBeginEdit, EditorMessage::kSetValue,
                                             EditorMessage::kEndEdit};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(messages[i].type, types[i]) << c.what;
            EXPECT_EQ(messages[i].sequence, ++expected) << c.what;
            EXPECT_EQ(messages[i].id, c.id) << c.what;
        }
        EXPECT_NEAR(messages[1].value, c.host, kTolerance) << c.what;
        EXPECT_EQ(messages[0].value, 0.0f) << c.what;
        EXPECT_EQ(sender->getPendingSequence(c.id), expected) << c.what;
    }
    EXPECT_EQ(sender->getLastSequence(), expected);
    EXPECT_EQ(sender->getPendingSequence(-1), 0u);
    EXPECT_EQ(sender->getPendingSequence(EditorMessage::PARAMETER_COUNT), 0u);

    // Ready, Closed and OpenRefused take the next numbers and change no
    // id's pending number; Closed and OpenRefused name the record they
    // answer.
    sender->sendReady();
    sender->sendClosed(41);
    sender->sendOpenRefused(43);
    std::vector<EditorMessage> const notices = receiveAll();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].type, EditorMessage::kReady);
    EXPECT_EQ(notices[0].sequence, expected + 1);
    EXPECT_EQ(notices[1].type, EditorMessage::kClosed);
    EXPECT_EQ(notices[1].sequence, expected + 2);
    EXPECT_EQ(notices[1].answered, 41u);
    EXPECT_EQ(notices[2].type, EditorMessage::kOpenRefused);
    EXPECT_EQ(notices[2].sequence, expected + 3);
    EXPECT_EQ(notices[2].answered, 43u);
    EXPECT_EQ(sender->getLastSequence(), expected + 3);
    EXPECT_EQ(sender->getPendingSequence(0), 3u);
}

TEST_F(EditorEditSenderTest, AFullSocketQueuesInOrderAndFlushSendsTheRest)
{
    int const id = pointId(4, 4, 1);
    constexpr int kEdits = 20000;
    for (int i = 0; i < kEdits; ++i) {
        mirrorGraph.setParameterAutomated(id, static_cast<float>(i % 1000) / 1000.0f);
    }
    // The socket does not take that many small records at once.
    EXPECT_GT(sender->getQueuedCount(), 0u);
    EXPECT_FALSE(sender->isPeerGone());

    std::vector<EditorMessage> received;
    for (int round = 0; round < kEdits && received.size() < static_cast<std::size_t>(kEdits); ++round) {
        std::vector<EditorMessage> const some = receiveAll();
        received.insert(received.end(), some.begin(), some.end());
        sender->flush();
    }
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kEdits));
    for (int i = 0; i < kEdits; ++i) {
        ASSERT_EQ(received[i].sequence, static_cast<std::uint32_t>(i + 1)) << i;
        ASSERT_EQ(received[i].value, static_cast<float>(i % 1000) / 1000.0f) << i;
    }
    EXPECT_EQ(sender->getQueuedCount(), 0u);
    EXPECT_EQ(sender->getPendingSequence(id), static_cast<std::uint32_t>(kEdits));
}

TEST_F(EditorEditSenderTest, AClosedEffectEndMeansThePeerIsGone)
{
    close(effectEnd);
    effectEnd = -1;
    mirrorGraph.setParameterAutomated(5, 0.5f);
    EXPECT_TRUE(sender->isPeerGone());
}

} // namespace
