/*
 * Construction is forwarded to Node, which registers with the parent.
 */
#include "audio/base/AudioNode.h"

namespace hx {

AudioNode::AudioNode(Globals* globals, AudioNode* parent)
    : Node(globals, parent)
{
}

AudioNode::~AudioNode() = default;

} // namespace hx
