#include "audio/modulation/QuillbendResonanceModulation.h"

#include "product/swivelo/product/GlobalConstants.h"

namespace hx {

QuillbendResonanceModulation::QuillbendResonanceModulation(Globals* globals, AudioNode* parent)
    : QuillbendCutoffModulation(globals, parent)
{
}

QuillbendResonanceModulation::~QuillbendResonanceModulation() = default;

} // namespace hx
