// The plug-in module's entry: the two exported entry names and the factory
// that builds one complete instance with the product editor.

#include "platform/vst/VstEntry.h"
#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/VstPluginGui.h"
#include "wrapper/vst/VstPluginFactory.h"

namespace {

hx::AudioEditor* makeProductEditor(hx::Globals* globals, hx::Plugin* graph)
{
    return new hx::VstPluginGui(globals, graph);
}

} // namespace

// Host loading thread: a Globals, the graph, the product editor, then the
// VstPlugin, which owns the other three.
hx::AudioEffect* createEffectInstance(hx::audioMasterCallback audioMaster)
{
    return hx::createEffectInstanceWith(audioMaster, &makeProductEditor);
}

// Host loading thread. Both names run the same entry: refuse a null callback,
// ask the host's interface version (0 builds nothing), then build.
HX_VST_EXPORT hx::AEffect* VSTPluginMain(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &createEffectInstance);
}

HX_VST_EXPORT hx::AEffect* vstLegacyMain(hx::audioMasterCallback host) HX_VST_LEGACY_MAIN_NAME;

hx::AEffect* vstLegacyMain(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &createEffectInstance);
}
