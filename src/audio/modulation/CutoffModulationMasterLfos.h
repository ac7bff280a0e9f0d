#pragma once

#include "audio/modulation/VolumeModulationMasterLfos.h"

namespace hx {

// The master-LFO factor node under its own type: ports and processing are
// those of VolumeModulationMasterLfos.
class CutoffModulationMasterLfos : public VolumeModulationMasterLfos
{
public:
    CutoffModulationMasterLfos(Globals* globals, AudioNode* parent);
    ~CutoffModulationMasterLfos() override;
};

} // namespace hx
