/*
 * Tests how audio nodes share parameters and properties across a tree. Parameters added at any
 * node register at the root with ids in order of addition. A property write is offered to the
 * children in turn until one accepts it. Deleting a node leaves its children alive. ProbeNode
 * accepts a single id and counts the offers it gets and its own destruction.
 */
#include "audio/base/AudioNode.h"
#include "audio/base/Parameter.h"
#include "audio/other/WaveParameter.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

namespace {

using hx::AudioNode;
using hx::Parameter;

// Accepts one property id; counts destructions.
class ProbeNode : public AudioNode
{
public:
    ProbeNode(hx::Globals* globals, AudioNode* parent, int acceptedId, int* destroyed = nullptr)
        : AudioNode(globals, parent)
        , m_acceptedId(acceptedId)
        , m_destroyed(destroyed)
    {
    }
    ~ProbeNode() override
    {
        if (m_destroyed != nullptr) {
            ++*m_destroyed;
        }
    }
    // Counts every offer, so a test can see whether the walk reached this node; accepts only
    // m_acceptedId.
    bool setProperty(int id, void const* value) override
    {
        (void)value;
        ++offered;
        return id == m_acceptedId;
    }
    int offered = 0;

private:
    int m_acceptedId;
    int* m_destroyed;
};

class RecordingPropertyListener : public hx::PropertyListener
{
public:
    void onPropertyChanged(hx::PropertyEvent const& event) override { ids.push_back(event.id); }
    std::vector<int> ids;
};

TEST(Node, ParametersRegisterAtTheRootFromAnyNode)
{
    hx::Globals globals;
    AudioNode root(&globals, nullptr);
    AudioNode child(&globals, &root);
    AudioNode grandChild(&globals, &child);
    EXPECT_EQ(root.getParameter(0), nullptr);
    EXPECT_EQ(root.getRegisteredParameterCount(), 0);

    Parameter* first = new Parameter(&globals, &root, "First", true);
    root.addParameter(first);
    hx::WaveParameter* second = new hx::WaveParameter(&globals, &grandChild, "Wave1.1 X", 3);
    grandChild.addParameter(second);
    hx::Port<float>* ownPort = child.createOutPort(1, 1);

    EXPECT_EQ(root.getRegisteredParameterCount(), 2);
    EXPECT_EQ(root.getParameter(0), first);
    EXPECT_EQ(root.getParameter(1), second);
    // Ids follow the order of registration, not tree depth: the root's parameter is 0 and the
    // grandchild's is 1.
    EXPECT_EQ(first->getPort()->getId(), 0);
    EXPECT_EQ(second->getPort()->getId(), 1);
    EXPECT_EQ(second->getPort()->getName(), "Wave1.1 X");
    EXPECT_EQ(second->getWaveIndex(), 3);
    EXPECT_TRUE(second->isHostSettable());
    // A port made outside addParameter stays unregistered, with id -1.
    EXPECT_EQ(ownPort->getId(), -1);
    // Lookup by id answers only at the root, yet the write through the grandchild below still
    // reaches the root's registry.
    EXPECT_EQ(grandChild.getParameter(1), nullptr);

    // A write through a leaf reaches the root's registry.
    grandChild.setParameter(1, 0.625f);
    EXPECT_EQ(root.getParameter(1)->getPort()->getValue(), 0.625f);
    // Unregistered ids are ignored and leave the count alone.
    root.setParameter(-1, 1.0f);
    root.setParameter(2, 1.0f);
    EXPECT_EQ(root.getParameter(-1), nullptr);
    EXPECT_EQ(root.getRegisteredParameterCount(), 2);
}

TEST(Node, PropertiesAreOfferedToChildrenInOrder)
{
    hx::Globals globals;
    AudioNode root(&globals, nullptr);
    ProbeNode first(&globals, &root, 7);
    ProbeNode second(&globals, &root, 8);
    RecordingPropertyListener listener;
    root.addPropertyListener(8, &listener);
    int const value = 1;

    EXPECT_TRUE(root.setProperty(7, &value));
    // The first child accepts id 7, so the second child is never offered it.
    EXPECT_EQ(second.offered, 0);
    EXPECT_TRUE(root.setProperty(8, &value));
    EXPECT_EQ(listener.ids, std::vector<int>{8});
    // No child accepts id 9, so the write fails and the listener for id 8 hears nothing more.
    EXPECT_FALSE(root.setProperty(9, &value));
    EXPECT_EQ(listener.ids, std::vector<int>{8});
    // The probe takes part only in writes; reading id 7 still gives null.
    EXPECT_EQ(root.getProperty(7, nullptr), nullptr);
}

TEST(Node, DeletingANodeLeavesItsChildrenAlive)
{
    hx::Globals globals;
    int destroyed = 0;
    AudioNode* parent = new AudioNode(&globals, nullptr);
    ProbeNode child(&globals, parent, 0, &destroyed);
    parent->createInPort(2, 512);
    delete parent;
    // Deleting the parent does not run the child's destructor, and the child still makes ports
    // that read 0.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(child.createOutPort(1, 1)->getValue(), 0.0f);
}

TEST(NodeDeathTest, ProgrammingErrors)
{
    hx::Globals globals;
    AudioNode root(&globals, nullptr);
    AudioNode child(&globals, &root);
    // The child already joined the root through its constructor, so adding it again stops; a null
    // parameter stops too.
    EXPECT_DEATH(root.addChild(&child), "failed assertion `std::find");
    EXPECT_DEATH(root.addParameter(nullptr), "failed assertion `parameter != 0'");
}

} // namespace
