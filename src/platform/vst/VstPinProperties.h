#pragma once

// Description of one input or output pin (effGetInputProperties,
// effGetOutputProperties).

#include "platform/vst/VstString.h"

#include <cstddef>
#include <cstdint>

namespace hx {

enum VstPinPropertiesFlags : int32_t
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,  // first of a stereo pair
    kVstPinUseSpeaker = 1 << 2 // arrangementType is valid
};

struct VstPinProperties
{
    char label[kVstLabelBytes];
    int32_t flags; // VstPinPropertiesFlags
    int32_t arrangementType;
    char shortLabel[kVstShortLabelBytes];
    char future[48];
};

static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties size");
static_assert(offsetof(VstPinProperties, label) == 0x00, "VstPinProperties::label");
static_assert(offsetof(VstPinProperties, flags) == 0x40, "VstPinProperties::flags");
static_assert(offsetof(VstPinProperties, arrangementType) == 0x44, "VstPinProperties::arrangementType");
static_assert(offsetof(VstPinProperties, shortLabel) == 0x48, "VstPinProperties::shortLabel");
static_assert(offsetof(VstPinProperties, future) == 0x50, "VstPinProperties::future");

} // namespace hx
