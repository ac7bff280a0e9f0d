// The plug-in implementation's entry and the factory that builds one complete
// instance with the product editor. Hosts load the loader module (VstLoader),
// which calls this entry.

#include "platform/vst/VstEntry.h"
#include "platform/vst/entry/ImplementationEntry.h"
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

// Host loading thread, through the loader's two entry names: refuse a null
// callback, ask the host's interface version (0 builds nothing), then build.
HX_VST_EXPORT hx::AEffect* HX_VST_IMPLEMENTATION_ENTRY(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &createEffectInstance);
}
