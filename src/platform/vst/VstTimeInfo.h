/*
 * Declares the record a host returns with transport and tempo, and the bit flags that come with
 * it. The flags carry two kinds of bits: transport and automation state, and one validity bit per
 * group of fields the host filled. Static assertions fix every field's offset and the total size,
 * so the layout matches the host's binary structure field for field.
 */
#pragma once

// The host's transport and tempo answer to audioMasterGetTime. The host fills
// only what the request mask asks for and says so in flags.

#include <cstddef>
#include <cstdint>

namespace hx {

// Bits 0 to 3, 6 and 7 report state; bits 8 to 15 each say that one group of fields holds a value.
// No name is given to bits 4 and 5.
enum VstTimeInfoFlags : int32_t
{
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15
};

// Eight doubles come first and six 32-bit ints follow, so there is no padding: 8 × 8 + 6 × 4 = 88
// bytes, the 0x58 asserted below.
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos; // quarter notes
    double tempo;  // beats per minute
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags; // VstTimeInfoFlags
};

// A change of field order or type stops the build here, instead of making the host's memory read
// wrongly at run time.
static_assert(sizeof(VstTimeInfo) == 0x58, "VstTimeInfo size");
static_assert(offsetof(VstTimeInfo, samplePos) == 0x00, "VstTimeInfo::samplePos");
static_assert(offsetof(VstTimeInfo, sampleRate) == 0x08, "VstTimeInfo::sampleRate");
static_assert(offsetof(VstTimeInfo, nanoSeconds) == 0x10, "VstTimeInfo::nanoSeconds");
static_assert(offsetof(VstTimeInfo, ppqPos) == 0x18, "VstTimeInfo::ppqPos");
static_assert(offsetof(VstTimeInfo, tempo) == 0x20, "VstTimeInfo::tempo");
static_assert(offsetof(VstTimeInfo, barStartPos) == 0x28, "VstTimeInfo::barStartPos");
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 0x30, "VstTimeInfo::cycleStartPos");
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 0x38, "VstTimeInfo::cycleEndPos");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 0x40, "VstTimeInfo::timeSigNumerator");
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 0x44, "VstTimeInfo::timeSigDenominator");
static_assert(offsetof(VstTimeInfo, smpteOffset) == 0x48, "VstTimeInfo::smpteOffset");
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 0x4C, "VstTimeInfo::smpteFrameRate");
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 0x50, "VstTimeInfo::samplesToNextClock");
static_assert(offsetof(VstTimeInfo, flags) == 0x54, "VstTimeInfo::flags");

} // namespace hx
