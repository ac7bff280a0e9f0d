#pragma once

#include "audio/modulation/QuillbendCutoffModulation.h"

namespace hx {

// A resonance value, modulated exactly as QuillbendCutoffModulation modulates
// a cutoff.
class QuillbendResonanceModulation : public QuillbendCutoffModulation
{
public:
    QuillbendResonanceModulation(Globals* globals, AudioNode* parent);
    ~QuillbendResonanceModulation() override;
};

} // namespace hx
