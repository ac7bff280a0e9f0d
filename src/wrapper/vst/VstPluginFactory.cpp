#include "wrapper/vst/VstPluginFactory.h"

#include "gui/AudioEditor.h"
#include "gui/base/WxApplication.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "wrapper/vst/VstPlugin.h"

#include <wx/log.h>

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
    // The older toolkit is looked for before anything of the toolkit runs:
    // GTK aborts the whole process when version 3 starts beside version 2.
    char const* reason = toolkitRefusal();
    // Held across the build so that the toolkit stays up between the editor's
    // own start and its windows; the editor keeps its own hold.
    bool toolkitEntered = false;
    if (reason == nullptr) {
        // A toolkit that refuses to start logs its own complaint; the one
        // line below says it for the plug-in.
        wxLogNull quiet;
        toolkitEntered = WxApplication::enter();
    }
    if (reason == nullptr && !toolkitEntered) {
        reason = "the toolkit cannot start (no usable X11 display)";
    }
    Globals* const globals = new Globals();
    Plugin* const graph = new Plugin(globals);
    AudioEditor* editor = nullptr;
    if (toolkitEntered) {
        editor = makeEditor(globals, graph);
        if (editor == nullptr) {
            reason = "the editor could not be built";
        }
    }
    if (reason != nullptr) {
        std::fprintf(stderr, "Swivelo: no editor: %s.\n", reason);
    }
    AudioEffect* const effect = new VstPlugin(globals, graph, editor, audioMaster);
    if (toolkitEntered) {
        WxApplication::leave();
    }
    return effect;
}

} // namespace hx
