#include "wrapper/vst/VstPluginFactory.h"

#include "gui/AudioEditor.h"
#include "gui/base/WxApplication.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "wrapper/vst/VstPlugin.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace hx {

namespace {

// Sonames of the toolkit's older major version; any of them already loaded
// into the host's process means it runs that version.
char const* const kOlderToolkitLibraries[] = {"libgtk-x11-2.0.so.0", "libgdk-x11-2.0.so.0"};

bool isLoaded(char const* soname)
{
    void* const handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

} // namespace

char const* toolkitRefusal()
{
    for (char const* soname : kOlderToolkitLibraries) {
        if (isLoaded(soname)) {
            return "the host runs GTK 2, which cannot share a process with the editor's GTK 3";
        }
    }
    char const* const display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        return "no X11 display (DISPLAY is not set)";
    }
    return nullptr;
}

AudioEffect* createEffectInstanceWith(audioMasterCallback audioMaster, EditorFactory makeEditor)
{
    if (audioMaster == nullptr || makeEditor == nullptr) {
        return nullptr;
    }
    if (char const* const reason = toolkitRefusal()) {
        std::fprintf(stderr, "Swivelo: not loaded: %s.\n", reason);
        return nullptr;
    }
    // Held across the build so that the toolkit stays up between the editor's
    // own start and its windows; the editor keeps its own hold.
    if (!WxApplication::enter()) {
        std::fprintf(stderr, "Swivelo: not loaded: the toolkit cannot start (no usable X11 display).\n");
        return nullptr;
    }
    Globals* const globals = new Globals();
    Plugin* const graph = new Plugin(globals);
    AudioEditor* const editor = makeEditor(globals, graph);
    AudioEffect* effect = nullptr;
    if (editor != nullptr) {
        effect = new VstPlugin(globals, graph, editor, audioMaster);
    } else {
        delete graph;
        delete globals;
    }
    WxApplication::leave();
    return effect;
}

} // namespace hx
