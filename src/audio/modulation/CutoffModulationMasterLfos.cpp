#include "audio/modulation/CutoffModulationMasterLfos.h"

#include "product/swivelo/product/GlobalConstants.h"

namespace hx {

CutoffModulationMasterLfos::CutoffModulationMasterLfos(Globals* globals, AudioNode* parent)
    : VolumeModulationMasterLfos(globals, parent)
{
}

CutoffModulationMasterLfos::~CutoffModulationMasterLfos() = default;

} // namespace hx
