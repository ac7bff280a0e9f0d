/*
 * Implements the 2.x dispatcher: each 2.x opcode is checked for a null pointer, an index within
 * the declared counts or an out-of-range value before its virtual runs, and every other opcode
 * falls through to AudioEffect::dispatcher. Text answers go through answerText, so a false answer
 * leaves the host's buffer as it was. Pin properties are copied in, filled, terminated and copied
 * back only on success. The default virtuals answer nothing, and the host calls (time, MIDI wish,
 * edit gestures) go through callHost, so they answer 0 without a host or once the close has begun.
 */
#include "platform/vst/AudioEffectX.h"

#include <climits>
#include <cstring>

namespace hx {

namespace {

// Longest capability name we compare; longer host texts are cut, and no
// capability of the interface comes near this.
constexpr std::size_t kCanDoBytes = 64;

} // namespace

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, int numPrograms, int numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

AudioEffectX::~AudioEffectX() {}

void AudioEffectX::resume()
{
    // canDo takes a non-const char*, so the name lives in a writable array rather than a string
    // literal.
    char capability[] = "receiveVstMidiEvent";
    // Only an explicit 1 from the subclass's canDo asks the host for MIDI; 0 (the default) and -1
    // leave MIDI off.
    if (canDo(capability) == 1) {
        wantEvents();
    }
}

int AudioEffectX::processEvents(VstEvents*)
{
    return 0;
}

bool AudioEffectX::canParameterBeAutomated(int)
{
    return false;
}

bool AudioEffectX::getProgramNameIndexed(int, int, char*)
{
    return false;
}

bool AudioEffectX::getInputProperties(int, VstPinProperties*)
{
    return false;
}

bool AudioEffectX::getOutputProperties(int, VstPinProperties*)
{
    return false;
}

bool AudioEffectX::getEffectName(char*)
{
    return false;
}

bool AudioEffectX::getVendorString(char*)
{
    return false;
}

bool AudioEffectX::getProductString(char*)
{
    return false;
}

int AudioEffectX::getVendorVersion()
{
    return 0;
}

int AudioEffectX::canDo(char*)
{
    return 0;
}

int AudioEffectX::getPlugCategory()
{
    // The category follows the effFlagsIsSynth flag set through isSynth, so a subclass only needs
    // to override this for other categories.
    return (m_aeffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategEffect;
}

int AudioEffectX::getVstVersion()
{
    return kVstInterfaceVersion;
}

VstTimeInfo* AudioEffectX::getTimeInfo(int filter)
{
    // The host answers with the record's address as an integer; 0, including the 0 callHost gives
    // without a host or while closing, becomes null.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter, nullptr, 0.0f));
}

bool AudioEffectX::wantEvents(int filter)
{
    return callHost(audioMasterWantMidi, 0, filter, nullptr, 0.0f) != 0;
}

bool AudioEffectX::beginEdit(int index)
{
    return callHost(audioMasterBeginEdit, index, 0, nullptr, 0.0f) != 0;
}

bool AudioEffectX::endEdit(int index)
{
    return callHost(audioMasterEndEdit, index, 0, nullptr, 0.0f) != 0;
}

intptr_t AudioEffectX::dispatcher(int opcode, int index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effProcessEvents: {
        VstEvents* const events = static_cast<VstEvents*>(ptr);
        // A negative count is refused here, so processEvents only ever sees numEvents >= 0.
        if (events == nullptr || events->numEvents < 0) {
            return 0;
        }
        return processEvents(events);
    }
    case effCanBeAutomated:
        // The index is bounded first, so canParameterBeAutomated never sees an index outside
        // 0..numParams-1.
        return isParameterIndex(index) && canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed:
        if (ptr == nullptr || !isProgramIndex(index)) {
            return 0;
        }
        return answerText(ptr, kVstProgramNameBytes, false, [this, index, value](char* text) {
            // A category outside int range becomes -1 instead of being truncated: on a 64-bit
            // build, a value of 2^32 gives -1 rather than 0.
            int const category = value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : -1;
            return intptr_t(getProgramNameIndexed(category, index, text) ? 1 : 0);
        });
    case effGetInputProperties:
    case effGetOutputProperties: {
        if (ptr == nullptr) {
            return 0;
        }
        VstPinProperties properties;
        // The virtual works on a local copy, so the host's record changes only when it answers
        // true.
        std::memcpy(&properties, ptr, sizeof properties);
        bool const filled = opcode == effGetInputProperties ? getInputProperties(index, &properties)
                                                            : getOutputProperties(index, &properties);
        if (!filled) {
            return 0;
        }
        // Terminating the last byte keeps a label that fills its whole array readable as a string
        // for the host.
        properties.label[sizeof properties.label - 1] = '\0';
        properties.shortLabel[sizeof properties.shortLabel - 1] = '\0';
        std::memcpy(ptr, &properties, sizeof properties);
        return 1;
    }
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        if (ptr == nullptr) {
            return 0;
        }
        return answerText(ptr, kVstEffectNameBytes, false,
                          [this](char* text) { return intptr_t(getEffectName(text) ? 1 : 0); });
    case effGetVendorString:
        if (ptr == nullptr) {
            return 0;
        }
        return answerText(ptr, kVstVendorStringBytes, false,
                          [this](char* text) { return intptr_t(getVendorString(text) ? 1 : 0); });
    case effGetProductString:
        if (ptr == nullptr) {
            return 0;
        }
        return answerText(ptr, kVstVendorStringBytes, false,
                          [this](char* text) { return intptr_t(getProductString(text) ? 1 : 0); });
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo: {
        if (ptr == nullptr) {
            return 0;
        }
        char capability[kCanDoBytes];
        // The host's text is copied, cut and terminated, so canDo gets writable text and never
        // touches the host's buffer.
        vstCopyString(capability, static_cast<char const*>(ptr), sizeof capability);
        int const answer = canDo(capability);
        // Some hosts take any positive answer as yes: only -1, 0 and 1 go out.
        return answer > 0 ? 1 : (answer < 0 ? -1 : 0);
    }
    case effGetVstVersion:
        return getVstVersion();
    default:
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

} // namespace hx
