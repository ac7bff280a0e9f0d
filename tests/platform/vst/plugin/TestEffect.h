#pragma once

#include "platform/vst/AudioEffectX.h"

#include <functional>
#include <string>
#include <vector>

namespace hxtest {

class TestEditor;

// A small effect with the product's counts (16 programs, 624 parameters) that
// answers every opcode the product answers and logs what reaches it, so tests
// can check what the layer passes on and what it keeps from the effect.
// Output = input times parameter 0; texts are longer than the interface's
// buffers where that shows the cut.
class TestEffect : public hx::AudioEffectX
{
public:
    static constexpr int kPrograms = 16;
    static constexpr int kParams = 624;
    static constexpr int kProgramChunkBytes = 4;
    static constexpr int kBankChunkBytes = 64;
    static constexpr int32_t kUniqueId = hx::vstFourCC('T', 's', 'F', 'x');

    // Count destructions and close() calls across instances, so a test sees
    // effClose take an effect down, and when.
    static int s_destroyed;
    static int s_closed;
    // What the last effect destroyed was told of its teardown's thread.
    static bool s_destroyedOnProcessingThread;

    explicit TestEffect(hx::audioMasterCallback host);
    ~TestEffect() override;

    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float sampleRate) override;
    void setBlockSize(int blockSize) override;
    void processReplacing(float** inputs, float** outputs, int sampleFrames) override;
    void setParameter(int index, float value) override;
    float getParameter(int index) override;
    void setProgram(int program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int index, char* label) override;
    void getParameterDisplay(int index, char* text) override;
    void getParameterName(int index, char* text) override;
    int getChunk(void** data, bool isPreset) override;
    int setChunk(void* data, int byteSize, bool isPreset) override;
    int processEvents(hx::VstEvents* events) override;
    bool canParameterBeAutomated(int index) override;
    bool getProgramNameIndexed(int category, int index, char* text) override;
    bool getOutputProperties(int index, hx::VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int getVendorVersion() override;
    int canDo(char* text) override;
    int getPlugCategory() override;

    TestEditor* testEditor() const;

    std::vector<std::string> log;
    float values[kParams] = {};
    char programNames[kPrograms][24] = {};
    unsigned char chunk[kBankChunkBytes] = {};
    int processCalls = 0;
    int lastFrames = -1;
    int midiEvents = 0;
    int lastSetChunkBytes = -1;
    bool lastSetChunkIsPreset = false;
    bool lastGetChunkIsPreset = false;
    bool receivesMidi = true;
    bool throwOnOpen = false;
    // Runs inside processReplacing, as a host callback made there would
    // (the time query): a test lets the host act from it.
    std::function<void()> duringProcess;
};

} // namespace hxtest
