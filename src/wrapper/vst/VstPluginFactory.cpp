#include "wrapper/vst/VstPluginFactory.h"

#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "utility/BundleLookup.h"
#include "wrapper/vst/VstPlugin.h"

namespace hx {

namespace {

char const kEditorProgramName[] = "swivelo-editor";

} // namespace

std::string editorProgramPath()
{
    std::string const own = GetOwnImagePath();
    std::string::size_type const slash = own.rfind('/');
    if (slash == std::string::npos) {
        return kEditorProgramName;
    }
    return own.substr(0, slash + 1) + kEditorProgramName;
}

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr) {
        return nullptr;
    }
    Globals* const globals = new Globals();
    Plugin* const graph = new Plugin(globals);
    return new VstPlugin(globals, graph, audioMaster, editorProgramPath());
}

} // namespace hx
