#pragma once

#include "audio/base/Node.h"

namespace hx {

// Base of every processing node; they do their work in process(int).
class AudioNode : public Node
{
public:
    AudioNode(Globals* globals, AudioNode* parent);
    ~AudioNode() override;
};

} // namespace hx
