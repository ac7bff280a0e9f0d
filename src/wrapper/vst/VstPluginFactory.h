#pragma once

#include "platform/vst/AEffect.h"

namespace hx {

class AudioEditor;
class AudioEffect;
class Globals;
class Plugin;

// Builds the product editor of one instance, given its Globals and graph.
typedef AudioEditor* (*EditorFactory)(Globals* globals, Plugin* audioGraph);

// Host loading thread. Builds one complete instance, strictly in this order,
// each object given the ones before it: a Globals, the product graph, the
// editor (makeEditor), the VstPlugin, which from then on owns the other
// three. When the toolkit cannot start in this process (a host that runs the
// toolkit's older major version, no display, a toolkit that refuses to
// start) the instance is built without an editor, which one line on
// standard error explains. Null only when audioMaster or makeEditor is null.
AudioEffect* createEffectInstanceWith(audioMasterCallback audioMaster, EditorFactory makeEditor);

// Host loading thread: why the editor's toolkit cannot start in this process,
// or null when it may try. Checked before the toolkit is touched, because GTK
// aborts the whole process when its version 3 starts beside version 2.
char const* toolkitRefusal();

} // namespace hx
