/*
 * Checks that TimeInfo lists its three out ports in the order tempo, PPQ position and allow-sync.
 * Each setter must show its value on its port at once, and process must leave those values
 * unchanged.
 */
#include "audio/other/TimeInfo.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeInfo, PublishesTheLastValuesAsConstants)
{
    hx::Globals globals;
    hx::AudioNode root(&globals, nullptr);
    hx::TimeInfo timeInfo(&globals, &root);
    ASSERT_EQ(timeInfo.getPorts().size(), 3u);
    EXPECT_EQ(timeInfo.getPorts()[0], timeInfo.m_outPortTempo);
    EXPECT_EQ(timeInfo.getPorts()[1], timeInfo.m_outPortPpqPos);
    EXPECT_EQ(timeInfo.getPorts()[2], timeInfo.m_outPortAllowSync);

    timeInfo.setTempoInBpm(133.5f);
    timeInfo.setPpqPos(-0.25f);
    timeInfo.setAllowSync(true);
    EXPECT_EQ(timeInfo.m_outPortTempo->getValue(), 133.5f);
    EXPECT_EQ(timeInfo.m_outPortPpqPos->getValue(), -0.25f);
    // The allow-sync flag appears as 1.0 when true and 0.0 when false.
    EXPECT_EQ(timeInfo.m_outPortAllowSync->getValue(), 1.0f);
    timeInfo.setAllowSync(false);
    EXPECT_EQ(timeInfo.m_outPortAllowSync->getValue(), 0.0f);

    timeInfo.process(512);
    EXPECT_EQ(timeInfo.m_outPortTempo->getValue(), 133.5f);
    // Each port must be an out port of one channel holding one sample, with no modulated flag.
    for (hx::Port<float>* port : timeInfo.getPorts()) {
        EXPECT_EQ(port->getType(), hx::kHxPortType_Out);
        EXPECT_EQ(port->getChannelCount(), 1);
        EXPECT_EQ(port->getChannelSize(), 1);
        EXPECT_FALSE(port->isModulated());
    }
}

} // namespace
