#pragma once

#include "audio/base/AudioNode.h"

namespace hx {

// Abstract stereo filter node. Owners (the filter-type selector) keep one
// instance per response and switch between them, so each filter must be able
// to forget its history on demand.
class Filter : public AudioNode
{
public:
    Filter(Globals* globals, AudioNode* parent);
    ~Filter() override;

    // Clears the filter's memory; coefficients are left as they are.
    virtual void reset() = 0;
};

} // namespace hx
