#pragma once

#include "audio/base/Port.h"

namespace hx {

// Reads of the one-sample control ports of the modulation nodes (sample 0,
// once per block). These ports are usually parameters, whose values a host,
// a chunk or an automation lane can set to anything: every read is bounded to
// 0..1 here, so a stray NaN or infinity cannot run through a whole block.
// Values inside 0..1 pass unchanged.
//
// Audio thread.
class ModulationControl
{
public:
    // The stored value v as the node uses it: 2v - 1, so 0.5 is "off" and NaN too.
    static float bipolarIntensity(Port<float>* port);

    // The stored value as it is (0..1); NaN reads as 0, "off".
    static float unipolarIntensity(Port<float>* port);

    // A normalised value (a cutoff, a volume, a pan): 0..1, NaN reads as valueForNan.
    static float normalisedValue(Port<float>* port, float valueForNan);

    // v bounded to 0..1, NaN to valueForNan.
    static float bound01(float v, float valueForNan);
};

} // namespace hx
