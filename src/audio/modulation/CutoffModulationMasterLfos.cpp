/*
 * Adds nothing of its own: construction and destruction forward to VolumeModulationMasterLfos.
 */
#include "audio/modulation/CutoffModulationMasterLfos.h"

namespace hx {

CutoffModulationMasterLfos::CutoffModulationMasterLfos(Globals* globals, AudioNode* parent)
    : VolumeModulationMasterLfos(globals, parent)
{
}

CutoffModulationMasterLfos::~CutoffModulationMasterLfos() = default;

} // namespace hx
