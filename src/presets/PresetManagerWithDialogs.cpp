// The default manager's constructor lives in the dialog layer
// (swivelo_presets_ui): it brings in the toolkit's GUI library, which the
// preset library itself does not link.

#include "presets/DialogPresetUserInterface.h"
#include "presets/PresetManager.h"

namespace hx {

PresetManager::PresetManager(Globals* globals)
    : PresetManager(globals, defaultDirectory(), &DialogPresetUserInterface::instance())
{
}

} // namespace hx
