#include "platform/vst/VstEntry.h"

#include "platform/vst/AudioEffect.h"

#include <cstdint>

namespace hx {

namespace {

// Below this a "callback" is an argument count, not an address.
constexpr uintptr_t kSmallestCallbackAddress = 0xff;

} // namespace

AEffect* runVstEntry(audioMasterCallback host, VstEffectFactory factory)
{
    if (factory == nullptr || reinterpret_cast<uintptr_t>(host) < kSmallestCallbackAddress) {
        return nullptr;
    }
    try {
        if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
            return nullptr;
        }
        AudioEffect* const effect = factory(host);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    } catch (...) {
        // An exception must not unwind into the host's loader.
        return nullptr;
    }
}

} // namespace hx
