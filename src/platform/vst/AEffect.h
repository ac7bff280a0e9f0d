/*
 * Declares the C-level contract between a host and the effect. The host checks the record's magic
 * and then reaches the effect only through the record's function pointers, passing the same record
 * back on every call. The dispatcher and the host callback share one argument shape, with an
 * opcode choosing the request and index, value, ptr and opt carrying its arguments. Bits in
 * AEffect::flags announce optional capabilities. Nothing here holds state: the effect's own code
 * fills the record.
 */
#pragma once

// The effect record a VST 2.4 host reads, the function types it calls through,
// and the opcodes and flags exchanged with it. Layouts are those Linux hosts
// expect on x86_64 (LP64, SysV); every offset used is checked below so a
// compiler or packing change cannot silently break loading.

#include <cstddef>
#include <cstdint>

namespace hx {

// Declared ahead because every function type below takes the record as its first argument.
struct AEffect;

// Host callback ("audioMaster"): effect, opcode, index, value, pointer, opt.
typedef intptr_t (*audioMasterCallback)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                        float opt);
// The return value carries each opcode's answer, such as a chunk's byte size or the current
// program index; opcodes an effect does not handle answer 0.
typedef intptr_t (*AEffectDispatcherProc)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                          float opt);
// inputs and outputs point to per-channel buffers, numInputs and numOutputs of them, each holding
// sampleFrames samples.
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
// Parameter values cross the interface as floats; the effect side clamps them to 0..1 and turns
// NaN into 0.
typedef void (*AEffectSetParameterProc)(AEffect* effect, int32_t index, float value);
typedef float (*AEffectGetParameterProc)(AEffect* effect, int32_t index);

// Big-endian packing of four characters, as hosts key identifiers.
constexpr int32_t vstFourCC(char a, char b, char c, char d)
{
    // Each char goes through unsigned char first, so a byte above 0x7F cannot sign-extend over the
    // higher bytes; the first character lands in bits 24..31.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32_t kEffectMagic = vstFourCC('V', 's', 't', 'P');
// With 'V' as 0x56 in the top byte and 'P' as 0x50 in the bottom one, this check proves the
// packing order at compile time.
static_assert(kEffectMagic == 0x56737450, "effect magic");

// Interface version we implement and hosts of this generation answer.
constexpr int kVstInterfaceVersion = 2400;

// Field order and widths are fixed by the offsets asserted below, so no field may be added,
// removed or reordered; future pads the record to its full size.
struct AEffect
{
    int32_t magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // deprecated accumulating call; never null
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    // Written only by the host; the effect leaves them as zeroed at construction.
    intptr_t resvd1; // the host's
    intptr_t resvd2; // the host's
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    // instanceOf reads this to get back from the host's record to the instance; null makes every
    // entry point do nothing.
    void* object; // our instance
    void* user;   // the host's on older hosts
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// The interface's function types use int32_t while the effect's virtual methods use int, so the
// two must have the same width.
static_assert(sizeof(int) == 4, "the interface's int32 arguments are passed as int");
static_assert(sizeof(void*) == 8 && sizeof(intptr_t) == 8, "LP64 layout");
// 0xC0 is 192 bytes: future starts at 0x88 (136) and its 56 bytes end exactly there, so no tail
// padding is allowed.
static_assert(sizeof(AEffect) == 0xC0, "AEffect size");
static_assert(offsetof(AEffect, magic) == 0x00, "AEffect::magic");
static_assert(offsetof(AEffect, dispatcher) == 0x08, "AEffect::dispatcher");
static_assert(offsetof(AEffect, process) == 0x10, "AEffect::process");
static_assert(offsetof(AEffect, setParameter) == 0x18, "AEffect::setParameter");
static_assert(offsetof(AEffect, getParameter) == 0x20, "AEffect::getParameter");
static_assert(offsetof(AEffect, numPrograms) == 0x28, "AEffect::numPrograms");
static_assert(offsetof(AEffect, numParams) == 0x2C, "AEffect::numParams");
static_assert(offsetof(AEffect, numInputs) == 0x30, "AEffect::numInputs");
static_assert(offsetof(AEffect, numOutputs) == 0x34, "AEffect::numOutputs");
static_assert(offsetof(AEffect, flags) == 0x38, "AEffect::flags");
static_assert(offsetof(AEffect, resvd1) == 0x40, "AEffect::resvd1");
static_assert(offsetof(AEffect, resvd2) == 0x48, "AEffect::resvd2");
static_assert(offsetof(AEffect, initialDelay) == 0x50, "AEffect::initialDelay");
static_assert(offsetof(AEffect, realQualities) == 0x54, "AEffect::realQualities");
static_assert(offsetof(AEffect, offQualities) == 0x58, "AEffect::offQualities");
static_assert(offsetof(AEffect, ioRatio) == 0x5C, "AEffect::ioRatio");
static_assert(offsetof(AEffect, object) == 0x60, "AEffect::object");
static_assert(offsetof(AEffect, user) == 0x68, "AEffect::user");
static_assert(offsetof(AEffect, uniqueID) == 0x70, "AEffect::uniqueID");
static_assert(offsetof(AEffect, version) == 0x74, "AEffect::version");
static_assert(offsetof(AEffect, processReplacing) == 0x78, "AEffect::processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == 0x80, "AEffect::processDoubleReplacing");
static_assert(offsetof(AEffect, future) == 0x88, "AEffect::future");

// Single bits ORed into AEffect::flags; AudioEffect::setFlag sets or clears one without touching
// the others.
enum VstAEffectFlags : int32_t
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12
};

// Host -> effect, through AEffect::dispatcher.
enum VstDispatcherOpcode : int32_t
{
    // The numbers are fixed by the interface, so gaps such as 9 or 16..18 stay unnamed here and
    // reach the dispatcher's default, which answers 0.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effStartProcess = 71,
    effStopProcess = 72,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77
};

// Effect -> host, through the audioMasterCallback.
enum VstHostOpcode : int32_t
{
    // Sent with the effect's own record as first argument; while an effect closes, only the
    // closing thread's calls reach the host.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44
};

// Answers of effGetPlugCategory.
enum VstPlugCategory : int32_t
{
    // Returned as the dispatcher's value for effGetPlugCategory, so the numbers must match what
    // hosts expect.
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11
};

} // namespace hx
