/*
 * Turns raw control-port values into usable numbers, replacing only the non-finite ones.
 */
#include "audio/modulation/ModulationControl.h"

#include "audio/modulation/ModulationLoops.h"

#include <cmath>

namespace hx {

float ModulationControl::bipolarIntensity(Port<float>* port)
{
    // For example, v = 0.75 gives 0.5, NaN reads as 0.5 and gives 0, +infinity gives 1 and
    // -infinity gives -1.
    return ModulationLoops::saturate(2.0f * finiteOr(port->getValue(), 0.5f) - 1.0f);
}

float ModulationControl::unipolarIntensity(Port<float>* port)
{
    return finiteOr(port->getValue(), 0.0f);
}

float ModulationControl::normalisedValue(Port<float>* port, float valueForNan)
{
    return finiteOr(port->getValue(), valueForNan);
}

float ModulationControl::finiteOr(float v, float valueForNan)
{
    if (std::isnan(v)) {
        return valueForNan;
    }
    // After the NaN check, only the two infinities are left here.
    if (std::isinf(v)) {
        return v > 0.0f ? 1.0f : 0.0f;
    }
    return v;
}

} // namespace hx
