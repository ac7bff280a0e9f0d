/*
 * Implements the test effect behind the module's entry. The constructor sets up the fixed layout
 * and passes the address of the public log to the editor, so editor and effect entries land in one
 * list in call order. Each host request is answered from plain members: parameter values, program
 * names and one chunk buffer. Tests read these members and the static counters afterwards, and
 * they steer the effect through throwOnOpen, receivesMidi and the duringProcess hook.
 */
#include "TestEffect.h"

#include "TestEditor.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace hxtest {

// These counters are shared by every instance and are never reset here, so a test compares them
// before and after a call.
int TestEffect::s_destroyed = 0;
int TestEffect::s_closed = 0;
bool TestEffect::s_destroyedOnProcessingThread = false;

TestEffect::TestEffect(hx::audioMasterCallback host)
    : AudioEffectX(host, kPrograms, kParams)
{
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing(true);
    isSynth(false);
    programsAreChunks(true);
    setUniqueID(kUniqueId);
    // The editor keeps a pointer to this effect's log, so the log must outlive the editor.
    setEditor(new TestEditor(&log));
    // Parameter 0 is the gain, so a fresh effect passes its input through unchanged.
    values[0] = 1.0f;
    for (int p = 0; p < kPrograms; ++p) {
        // This gives "Program 0" to "Program 15", well inside the 24-byte slots.
        std::snprintf(programNames[p], sizeof programNames[p], "Program %d", p);
    }
}

TestEffect::~TestEffect()
{
    ++s_destroyed;
    // Only the last destruction is kept, since each destructor overwrites the flag.
    s_destroyedOnProcessingThread = isDestroyedOnProcessingThread();
}

TestEditor* TestEffect::testEditor() const
{
    // The cast holds because the constructor installed a TestEditor.
    return static_cast<TestEditor*>(getEditor());
}

void TestEffect::open()
{
    if (throwOnOpen) {
        // Lets a test see how the layer copes with an effect whose open throws.
        throw std::runtime_error("open failed");
    }
    log.push_back("open");
}

void TestEffect::close()
{
    ++s_closed;
    log.push_back("close");
}

void TestEffect::suspend()
{
    log.push_back("suspend");
}

void TestEffect::resume()
{
    AudioEffectX::resume();
    log.push_back("resume");
}

void TestEffect::setSampleRate(float sampleRate)
{
    AudioEffectX::setSampleRate(sampleRate);
    log.push_back("sampleRate");
}

void TestEffect::setBlockSize(int blockSize)
{
    AudioEffectX::setBlockSize(blockSize);
    log.push_back("blockSize");
}

void TestEffect::processReplacing(float** inputs, float** outputs, int sampleFrames)
{
    ++processCalls;
    lastFrames = sampleFrames;
    // The hook runs before the gain is read, so a parameter it changes already applies to this
    // block.
    if (duringProcess) {
        duringProcess();
    }
    float const gain = values[0];
    // The effect always handles two channels, matching setNumInputs(2) and setNumOutputs(2).
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < sampleFrames; ++i) {
            outputs[c][i] = inputs[c][i] * gain;
        }
    }
}

void TestEffect::setParameter(int index, float value)
{
    // An index outside 0..623 is ignored, and getParameter answers 0 for it.
    if (index >= 0 && index < kParams) {
        values[index] = value;
    }
}

float TestEffect::getParameter(int index)
{
    return index >= 0 && index < kParams ? values[index] : 0.0f;
}

void TestEffect::setProgram(int program)
{
    AudioEffectX::setProgram(program);
    log.push_back("program " + std::to_string(program));
}

void TestEffect::setProgramName(char* name)
{
    // Renames the current program, cut to 23 characters plus the terminator.
    std::snprintf(programNames[m_curProgram], sizeof programNames[m_curProgram], "%s", name);
}

void TestEffect::getProgramName(char* name)
{
    std::strcpy(name, programNames[m_curProgram]);
}

void TestEffect::getParameterLabel(int, char* label)
{
    std::strcpy(label, "[value]");
}

void TestEffect::getParameterDisplay(int index, char* text)
{
    float2string(getParameter(index), text, 4);
}

void TestEffect::getParameterName(int index, char* text)
{
    // The last one is as long as the product's longest name.
    if (index == kParams - 1) {
        // This gives "Wave10.20 Type", 14 characters.
        std::sprintf(text, "Wave%d.%d Type", 10, 20);
    } else if (index == kParams - 2) {
        std::sprintf(text, "A name far longer than any host should be given");
    } else {
        std::sprintf(text, "P%d", index);
    }
}

int TestEffect::getChunk(void** data, bool isPreset)
{
    lastGetChunkIsPreset = isPreset;
    *data = chunk;
    // Both sizes point at one buffer, so a program chunk is the first 4 of the bank's 64 bytes.
    return isPreset ? kProgramChunkBytes : kBankChunkBytes;
}

int TestEffect::setChunk(void* data, int byteSize, bool isPreset)
{
    // These are recorded before the input is checked, so a test sees refused calls too.
    lastSetChunkBytes = byteSize;
    lastSetChunkIsPreset = isPreset;
    if (data == nullptr || byteSize <= 0) {
        return 0;
    }
    // At most 64 bytes are copied: a byteSize of 100 copies 64.
    std::memcpy(chunk, data, byteSize < kBankChunkBytes ? byteSize : kBankChunkBytes);
    return 1;
}

int TestEffect::processEvents(hx::VstEvents* events)
{
    for (int i = 0; i < events->numEvents; ++i) {
        // Null entries are skipped and only MIDI events are counted. The call answers 1 whatever
        // arrives.
        if (events->events[i] != nullptr && events->events[i]->type == hx::kVstMidiType) {
            ++midiEvents;
        }
    }
    return 1;
}

bool TestEffect::canParameterBeAutomated(int index)
{
    // The test expects 623 to answer true and 624 to answer false.
    return index < kParams;
}

bool TestEffect::getProgramNameIndexed(int, int index, char* text)
{
    if (index < 0 || index >= kPrograms) {
        return false;
    }
    std::strcpy(text, programNames[index]);
    return true;
}

bool TestEffect::getOutputProperties(int index, hx::VstPinProperties* properties)
{
    // Only output pins 0 and 1 get properties, labelled "Test 1" and "Test 2".
    if (index > 1) {
        return false;
    }
    std::sprintf(properties->label, "Test %d", index + 1);
    properties->flags = hx::kVstPinIsActive | hx::kVstPinIsStereo;
    return true;
}

bool TestEffect::getEffectName(char* name)
{
    std::strcpy(name, "An effect name longer than the 31 the host may take");
    return true;
}

bool TestEffect::getVendorString(char* text)
{
    std::strcpy(text, "Vendor");
    return true;
}

bool TestEffect::getProductString(char* text)
{
    // This writes 100 'p' bytes plus the terminator, 101 bytes in all.
    std::memset(text, 'p', 100);
    text[100] = '\0';
    return true;
}

int TestEffect::getVendorVersion()
{
    return 2;
}

int TestEffect::canDo(char* text)
{
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstTimeInfo") == 0) {
        return 1;
    }
    if (std::strcmp(text, "receiveVstMidiEvent") == 0) {
        // A test clears receivesMidi to see the layer act on a refusal.
        return receivesMidi ? 1 : -1;
    }
    if (std::strcmp(text, "midiProgramNames") == 0) {
        return -1;
    }
    // An over-eager answer the layer must bring back to 1.
    if (std::strcmp(text, "shout") == 0) {
        return 7;
    }
    return 0;
}

int TestEffect::getPlugCategory()
{
    return hx::kPlugCategEffect;
}

} // namespace hxtest
