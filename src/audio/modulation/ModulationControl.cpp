#include "audio/modulation/ModulationControl.h"

#include <cmath>

namespace hx {

float ModulationControl::bipolarIntensity(Port<float>* port)
{
    return 2.0f * bound01(port->getValue(), 0.5f) - 1.0f;
}

float ModulationControl::unipolarIntensity(Port<float>* port)
{
    return bound01(port->getValue(), 0.0f);
}

float ModulationControl::normalisedValue(Port<float>* port, float valueForNan)
{
    return bound01(port->getValue(), valueForNan);
}

float ModulationControl::bound01(float v, float valueForNan)
{
    if (std::isnan(v)) {
        return valueForNan;
    }
    if (v < 0.0f) {
        return 0.0f;
    }
    if (v > 1.0f) {
        return 1.0f;
    }
    return v;
}

} // namespace hx
