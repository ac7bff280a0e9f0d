// Entry functions of a module built exactly like the product's, with the
// stand-in editor in place of the product editor: the offline test host
// drives it through dlopen as a host does.

#include "StandInEditor.h"

#include "platform/vst/VstEntry.h"
#include "wrapper/vst/VstPluginFactory.h"

namespace {

hx::AudioEditor* makeStandInEditor(hx::Globals* globals, hx::Plugin* graph)
{
    return new hxtest::StandInEditor(globals, graph);
}

hx::AudioEffect* createStandInInstance(hx::audioMasterCallback audioMaster)
{
    return hx::createEffectInstanceWith(audioMaster, &makeStandInEditor);
}

} // namespace

HX_VST_EXPORT hx::AEffect* VSTPluginMain(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &createStandInInstance);
}

HX_VST_EXPORT hx::AEffect* vstLegacyMain(hx::audioMasterCallback host) HX_VST_LEGACY_MAIN_NAME;

hx::AEffect* vstLegacyMain(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &createStandInInstance);
}
