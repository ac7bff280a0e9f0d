#pragma once

#include "platform/vst/AEffect.h"

#include <string>

namespace hx {

class AudioEffect;

// Host loading thread. Builds one complete instance, strictly in this order,
// each object given the ones before it: a Globals, the product graph, the
// VstPlugin, which from then on owns both. No editor is built here: the
// editor runs in a process of its own, started on the first editor open.
// Null only when audioMaster is null.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

// The editor executable of the bundle this code was loaded from: beside the
// implementation's own real file.
std::string editorProgramPath();

} // namespace hx
