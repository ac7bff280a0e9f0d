#pragma once

#include "audio/modulation/CutoffModulation.h"

namespace hx {

// A resonance value, shaped exactly as CutoffModulation shapes a cutoff.
class ResonanceModulation : public CutoffModulation
{
public:
    ResonanceModulation(Globals* globals, AudioNode* parent);
    ~ResonanceModulation() override;
};

} // namespace hx
