/*
 * Tests port connections in a small node tree. An out connected to a sibling's in shares one
 * buffer and one modulation flag with it. A parent's in hands its buffer down through its
 * children, and a child's out writes into its parent's out. A permitted reconnection replaces the
 * old source. The PortTree cases run once with storage reserved when a port is made and once with
 * it taken at first use. Death tests tie each illegal connection and each storage or shape misuse
 * to its assertion.
 */
#include "audio/base/AudioNode.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

namespace {

using hx::AudioNode;
using hx::Port;

// A small tree: parent with two children, one of which has a child of its own.
struct PortNodes
{
    hx::Globals globals;
    AudioNode parent{&globals, nullptr};
    AudioNode childA{&globals, &parent};
    AudioNode childB{&globals, &parent};
    AudioNode grandChild{&globals, &childB};
};

// The tree with its ports taking their storage when made (as the effect's
// graph does), and at their first use (as the editor's copy, which processes
// no audio, does): they behave alike in every way.
struct PortTree : PortNodes, ::testing::TestWithParam<bool>
{
    // The storage mode is set in the fixture's constructor, so it is in force before the test body
    // makes any port.
    PortTree() { globals.setReservesPortStorage(GetParam()); }
};

TEST_P(PortTree, FreshPortReadsZeroAndIsNotModulated)
{
    Port<float>* port = childA.createInPort(1, 512);
    EXPECT_FALSE(port->isModulated());
    EXPECT_FALSE(port->isConnected());
    EXPECT_EQ(port->getValue(), 0.0f);
    EXPECT_EQ(port->getId(), -1);
    EXPECT_EQ(port->getName(), "");
    // Index 511 is the last sample of a 512-frame channel, so even the far end of a fresh buffer
    // reads zero.
    EXPECT_EQ(port->getChannel(0)[511], 0.0f);
}

TEST_P(PortTree, OutToSiblingInSharesBufferAndFlag)
{
    Port<float>* out = childA.createOutPort(2, 512);
    Port<float>* in = childB.createInPort(2, 512);
    // After the connect both ports use the same channel buffers, so a write on one side shows on
    // the other.
    out->connect(in, false);
    out->getChannel(1)[7] = 0.75f;
    EXPECT_EQ(in->getChannel(1)[7], 0.75f);
    EXPECT_EQ(in->getChannel(1), out->getChannel(1));
    out->setModulated(true);
    EXPECT_TRUE(in->isModulated());
    EXPECT_TRUE(out->isConnected());
    EXPECT_TRUE(in->isConnected());
    // Each side lists the other: the out holds the in in its in list, and the in holds the out in
    // its out list.
    EXPECT_EQ(out->getInPorts().front(), in);
    EXPECT_EQ(in->getOutPorts().front(), out);
}

TEST_P(PortTree, ParentInPassesItsBufferDownToChildrenRecursively)
{
    Port<float>* parentIn = parent.createInPort(1, 512);
    Port<float>* childIn = childB.createInPort(1, 512);
    Port<float>* grandChildIn = grandChild.createInPort(1, 512);
    // The grandchild is connected first; connecting the parent's in afterwards moves the child's
    // in onto the parent's buffer, and the grandchild follows it.
    childIn->connect(grandChildIn, false);
    parentIn->connect(childIn, true);
    parentIn->setValue(0.5f);
    EXPECT_EQ(childIn->getValue(), 0.5f);
    // The grandchild follows its parent's port to the new buffer.
    EXPECT_EQ(grandChildIn->getValue(), 0.5f);
    EXPECT_TRUE(grandChildIn->sharesStorageWith(parentIn));
}

TEST_P(PortTree, ChildOutWritesStraightIntoParentOut)
{
    Port<float>* childOut = childA.createOutPort(2, 512);
    Port<float>* parentOut = parent.createOutPort(2, 512);
    float* earlier = childOut->getChannel(0);
    childOut->connect(parentOut, false);
    childOut->getChannel(0)[3] = -0.25f;
    EXPECT_EQ(parentOut->getChannel(0)[3], -0.25f);
    // The connection moves the child's out onto the parent's buffer; the earlier buffer is left
    // behind and still reads 0 at index 3.
    EXPECT_NE(childOut->getChannel(0), earlier);
    EXPECT_EQ(earlier[3], 0.0f);
}

TEST_P(PortTree, ReconnectionReplacesTheFirstSource)
{
    Port<float>* first = childA.createOutPort(1, 1);
    Port<float>* second = grandChild.createOutPort(1, 1); // not a sibling of childB
    (void)second;
    Port<float>* sourceTwo = parent.createInPort(1, 1);
    Port<float>* target = childB.createInPort(1, 1);
    first->setValue(1.0f);
    sourceTwo->setValue(2.0f);
    first->connect(target, false);
    EXPECT_EQ(target->getValue(), 1.0f);

    // With permission, the parent's in replaces the first source: the old link is dropped at both
    // ends and the target now reads 2.
    sourceTwo->connect(target, true);
    EXPECT_EQ(target->getValue(), 2.0f);
    EXPECT_TRUE(first->getInPorts().empty());
    // The parent's in-port is recorded in the target's in list, not in its out list.
    EXPECT_TRUE(target->getOutPorts().empty());
    EXPECT_EQ(target->getInPorts().front(), sourceTwo);
}

TEST_P(PortTree, SetValueFromPortCopiesOnlyWhenContentDiffers)
{
    Port<float>* a = childA.createOutPort(2, 4);
    Port<float>* b = childB.createOutPort(2, 4);
    a->lazyAlloc();
    b->lazyAlloc();
    // Channel 0 equal but channel 1 different: still copied.
    a->getChannel(1)[2] = 3.0f;
    b->setValue(a);
    EXPECT_EQ(b->getChannel(1)[2], 3.0f);
    // setValue does not copy the modulated flag, so b stays unmodulated after copying from a
    // modulated a.
    a->setModulated(true);
    b->setValue(a);
    EXPECT_FALSE(b->isModulated());
}

INSTANTIATE_TEST_SUITE_P(Storage, PortTree, ::testing::Values(true, false),
                         [](::testing::TestParamInfo<bool> const& info) {
                             return info.param ? "ReservedWhenMade" : "TakenAtFirstUse";
                         });

struct PortDeathTest : PortNodes, ::testing::Test
{
};

TEST_F(PortDeathTest, IllegalConnectionsStop)
{
    Port<float>* parentIn = parent.createInPort(1, 512);
    Port<float>* childIn = childA.createInPort(1, 512);
    Port<float>* childOut = childA.createOutPort(1, 512);
    Port<float>* siblingIn = childB.createInPort(1, 512);
    Port<float>* siblingStereoIn = childB.createInPort(2, 512);
    Port<float>* grandChildIn = grandChild.createInPort(1, 512);
    Port<float>* grandChildOut = grandChild.createOutPort(1, 512);

    // An in-port may feed only its own node's direct children, so a sibling's in and a
    // grandchild's in both stop.
    EXPECT_DEATH(childIn->connect(siblingIn, false), "failed assertion `this->isChildren\\(port\\)'");
    EXPECT_DEATH(parentIn->connect(grandChildIn, false), "failed assertion `this->isChildren\\(port\\)'");
    EXPECT_DEATH(siblingIn->connect(childOut, false), "failed assertion `false'");
    EXPECT_DEATH(childOut->connect(siblingStereoIn, false), "failed assertion `this->isPluggable\\(port\\)'");
    // childA's out cannot reach grandChild, which sits under childB and is no sibling of childA.
    EXPECT_DEATH(childOut->connect(grandChildIn, false), "failed assertion `this->isNeighbour\\(port\\)'");
    EXPECT_DEATH(grandChildOut->connect(childOut, false), "failed assertion `port->isChildren\\(this\\)'");
    EXPECT_DEATH(childIn->connect(nullptr, false), "failed assertion `port != 0'");
}

TEST_F(PortDeathTest, ReconnectionWithoutPermissionStops)
{
    Port<float>* first = childA.createOutPort(1, 512);
    Port<float>* second = parent.createInPort(1, 512);
    Port<float>* target = childB.createInPort(1, 512);
    first->connect(target, false);
    second->lazyAlloc();
    // target already has a source, so connecting a second one without permission stops.
    EXPECT_DEATH(second->connect(target, false), "failed assertion `allowReconnection \\|\\| ");
}

TEST_F(PortDeathTest, SetValueNeedsStorageAndEqualShapes)
{
    Port<float>* stereo = childA.createOutPort(2, 512);
    Port<float>* mono = childB.createOutPort(1, 512);
    // With the Globals' default these ports have no storage until lazyAlloc, so the first copy
    // stops on the source's missing channels.
    EXPECT_DEATH(mono->setValue(stereo), "failed assertion `port->m_channels != 0'");
    stereo->lazyAlloc();
    mono->lazyAlloc();
    // With storage on both sides, the copy now stops on the differing channel counts.
    EXPECT_DEATH(mono->setValue(stereo), "failed assertion `this->isPluggable\\(port\\)'");
    EXPECT_DEATH(mono->getChannel(1), "failed assertion `channel < this->m_channels->size\\(\\)'");
}

TEST(PortShapeDeathTest, ConstructorChecksShape)
{
    hx::Globals globals;
    AudioNode node(&globals, nullptr);
    // A port needs at least one channel and at least one sample per channel.
    EXPECT_DEATH(node.createInPort(0, 512), "failed assertion `this->m_channelCount > 0'");
    EXPECT_DEATH(node.createOutPort(1, 0), "failed assertion `this->m_channelSize > 0'");
}

} // namespace
