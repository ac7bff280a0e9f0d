// Entry functions of the test module, as the product's entry will declare
// them.

#include "TestEffect.h"

#include "platform/vst/VstEntry.h"

namespace {

hx::AudioEffect* createTestEffect(hx::audioMasterCallback host)
{
    return new hxtest::TestEffect(host);
}

} // namespace

HX_VST_EXPORT hx::AEffect* VSTPluginMain(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &createTestEffect);
}

HX_VST_EXPORT hx::AEffect* vstLegacyMain(hx::audioMasterCallback host) HX_VST_LEGACY_MAIN_NAME;

hx::AEffect* vstLegacyMain(hx::audioMasterCallback host)
{
    return hx::runVstEntry(host, &createTestEffect);
}

// Explicitly exported in the source: the version script must still hide it.
HX_VST_EXPORT int vstabiInternalProbe()
{
    return 1;
}
