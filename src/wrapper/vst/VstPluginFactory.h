#pragma once

#include "platform/vst/AEffect.h"

#include <string>

namespace hx {

class AudioEffect;
class Globals;
class Plugin;

// Host loading thread. Builds one complete instance, strictly in this order,
// each object given the ones before it: a Globals, the product graph, the
// VstPlugin, which from then on owns both. No editor is built here: the
// editor runs in a process of its own, started on the first editor open.
// Null only when audioMaster is null.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

// Tests only: the same, with the effect made by makeEffect around the
// Globals and the graph, which it owns once it has returned; a test gives
// one that throws.
using EffectMaker = AudioEffect* (*)(Globals* globals, Plugin* graph, audioMasterCallback audioMaster,
                                     std::string editorProgram);
AudioEffect* createEffectInstanceForTesting(audioMasterCallback audioMaster, EffectMaker makeEffect);

// The editor executable of the bundle this code was loaded from: beside the
// implementation's own real file.
std::string editorProgramPath();

} // namespace hx
