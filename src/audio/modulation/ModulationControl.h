#pragma once

#include "audio/base/Port.h"

namespace hx {

// Reads of the one-sample control ports of the modulation nodes (sample 0,
// once per block). These ports are usually parameters, whose values a host,
// a chunk or an automation lane can set to anything. Finite values, in 0..1
// or not, are used as they are: a base above 1 stays above 1, an intensity
// beyond its range scales further. Only what is not finite is bounded, so
// that it cannot run through a whole block: NaN reads as the control's "off"
// or neutral value, +infinity as 1 and -infinity as 0.
//
// Audio thread.
class ModulationControl
{
public:
    // The stored value v as the node uses it: 2v - 1, so 0.5 is "off" and NaN
    // too. A v so large that 2v overflows gives the largest float.
    static float bipolarIntensity(Port<float>* port);

    // The stored value as it is; NaN reads as 0, "off".
    static float unipolarIntensity(Port<float>* port);

    // A normalised value (a cutoff, a volume, a pan); NaN reads as valueForNan.
    static float normalisedValue(Port<float>* port, float valueForNan);

    // v if finite; NaN gives valueForNan, +-infinity the end 1 or 0.
    static float finiteOr(float v, float valueForNan);
};

} // namespace hx
