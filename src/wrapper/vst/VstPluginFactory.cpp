#include "wrapper/vst/VstPluginFactory.h"

#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "utility/BundleLookup.h"
#include "wrapper/vst/VstPlugin.h"

#include <memory>
#include <utility>

namespace hx {

namespace {

char const kEditorProgramName[] = "swivelo-editor";

AudioEffect* makeVstPlugin(Globals* globals, Plugin* graph, audioMasterCallback audioMaster, std::string editorProgram)
{
    return new VstPlugin(globals, graph, audioMaster, std::move(editorProgram));
}

AudioEffect* createInstance(audioMasterCallback audioMaster, EffectMaker makeEffect)
{
    if (audioMaster == nullptr) {
        return nullptr;
    }
    // Owned here until the effect has them: should the graph's or the
    // effect's constructor throw, neither is left behind. The graph goes
    // before the Globals it was made with.
    auto globals = std::make_unique<Globals>();
    auto graph = std::make_unique<Plugin>(globals.get());
    AudioEffect* const effect = makeEffect(globals.get(), graph.get(), audioMaster, editorProgramPath());
    graph.release();
    globals.release();
    return effect;
}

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
    return createInstance(audioMaster, &makeVstPlugin);
}

AudioEffect* createEffectInstanceForTesting(audioMasterCallback audioMaster, EffectMaker makeEffect)
{
    return createInstance(audioMaster, makeEffect);
}

} // namespace hx
