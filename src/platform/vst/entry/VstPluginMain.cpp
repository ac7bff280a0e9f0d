// The plug-in implementation's entry. Hosts load the loader module
// (VstLoader), which calls this entry.

#include "platform/vst/VstEntry.h"
#include "platform/vst/entry/ImplementationEntry.h"
#include "wrapper/vst/VstPluginFactory.h"

HX_VST_EXPORT hx::AEffect* HX_VST_IMPLEMENTATION_ENTRY(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &hx::createEffectInstance);
}
