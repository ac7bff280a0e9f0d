#pragma once

#include "audio/modulation/CutoffModulationMasterLfos.h"

namespace hx {

// The master-LFO factor node under its own type: ports and processing are
// those of VolumeModulationMasterLfos.
class ResonanceModulationMasterLfos : public CutoffModulationMasterLfos
{
public:
    ResonanceModulationMasterLfos(Globals* globals, AudioNode* parent);
    ~ResonanceModulationMasterLfos() override;
};

} // namespace hx
