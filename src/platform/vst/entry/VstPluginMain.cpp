// The entry names a host looks up in Swivelo.so. The module links only the
// C and C++ runtimes, so a host may load it with RTLD_DEEPBIND: there is no
// toolkit whose global state a deep binding could split between copies.

#include "platform/vst/VstEntry.h"
#include "wrapper/vst/VstPluginFactory.h"

// Host loading thread.
HX_VST_EXPORT hx::AEffect* VSTPluginMain(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &hx::createEffectInstance);
}

// The name hosts of the 2.3 era look up. A program loader may also call it as
// a program's main with an argument count: runVstEntry takes no address that
// small for a host.
HX_VST_EXPORT hx::AEffect* vstLegacyMain(hx::audioMasterCallback host) HX_VST_LEGACY_MAIN_NAME;

hx::AEffect* vstLegacyMain(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &hx::createEffectInstance);
}
