#pragma once

#include "platform/vst/AEffect.h"

// Marks the two entry functions of a plug-in module; the module's version
// script (exports.map) keeps every other symbol local. The legacy name "main"
// cannot be declared under that name in C++, so its definition takes it as an
// assembler label:
//
//   HX_VST_EXPORT hx::AEffect* VSTPluginMain(hx::audioMasterCallback host);
//   HX_VST_EXPORT hx::AEffect* vstLegacyMain(hx::audioMasterCallback host) HX_VST_LEGACY_MAIN_NAME;
#define HX_VST_EXPORT extern "C" __attribute__((visibility("default")))
#define HX_VST_LEGACY_MAIN_NAME __asm__("main")

namespace hx {

class AudioEffect;

typedef AudioEffect* (*VstEffectFactory)(audioMasterCallback host);

// The body of both entry functions, on the host's loading thread: refuses a
// callback that cannot be a function (null or a small integer, as when the
// legacy name is called as a program's main), asks the host for its interface
// version (audioMasterVersion, no effect record yet) and builds nothing when
// the answer is 0; otherwise builds the effect with factory and returns its
// record, or null when the factory gives none or throws.
AEffect* runVstEntry(audioMasterCallback host, VstEffectFactory factory);

} // namespace hx
