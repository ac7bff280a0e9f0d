#pragma once

#include "platform/vst/AEffect.h"
#include "platform/vst/ERect.h"
#include "platform/vst/VstTimeInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace hxtest {

class VstModule;

// The offline test host: creates one effect through a module's entry, as a
// host does (the entry may ask for the interface version; the host then keeps
// its own pointer in the record's resvd1), and drives it through the record
// only: the dispatcher, processReplacing, setParameter, getParameter. It
// answers the effect's callbacks from a scripted transport and records the
// edit notices. Several hosts (effects) may live at once.
class TestHost
{
public:
    struct Call
    {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        float opt;
        // The thread the effect called from.
        std::thread::id thread;
    };

    // Calls the entry; effect() is null when it returned no effect.
    // withCallback false hands the entry a null callback.
    explicit TestHost(VstModule const& module, bool withCallback = true);
    // Closes the effect (effClose) if it is still open.
    ~TestHost();
    TestHost(TestHost const&) = delete;
    TestHost& operator=(TestHost const&) = delete;

    hx::AEffect* effect() const { return m_effect; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // effOpen, sample rate, block size, resume: what every host does first.
    void start(float sampleRate = 44100.0f, int blockSize = 512);
    // Suspend and effClose; effect() is null afterwards.
    void close();

    std::string text(int32_t opcode, int32_t index = 0, std::size_t bytes = 256);
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);

    // Processes frames through processReplacing, in place or not, and moves
    // the scripted song position on by the block's length in quarters.
    void process(float* left, float* right, float* outLeft, float* outRight, int32_t frames);
    // Processes a whole stereo signal in place in blocks whose lengths cycle
    // through blockLengths.
    void processInBlocks(std::vector<float>& left, std::vector<float>& right, std::vector<int> const& blockLengths);

    // A test signal: seeded noise in -0.5..0.5. Put the same on both
    // channels, it shows the pan law in every frame.
    static std::vector<float> noise(std::size_t frames, unsigned seed);

    // Chunks: the bytes the effect hands out, copied; set answers the effect's reply.
    std::vector<unsigned char> getChunk(bool program);
    intptr_t setChunk(std::vector<unsigned char> const& bytes, bool program);

    // Scripted transport, answered to audioMasterGetTime.
    hx::VstTimeInfo timeInfo;
    bool timeInfoAvailable = true;
    bool advancePosition = true;
    int timeInfoRequests = 0;
    void setTempo(double bpm);
    void setPlaying(bool playing);

    // Calls the effect made besides audioMasterGetTime and audioMasterVersion.
    std::vector<Call> calls;
    int versionQueries = 0;
    int countOf(int32_t opcode) const;
    // Runs inside the callback after such a call was recorded, as a host's
    // own handling of it would (a host may close the effect right there,
    // with closeNow()).
    std::function<void(Call const&)> onCall;
    // Closes the effect through its dispatcher (effClose) without suspending
    // it first, and forgets it.
    void closeNow();

private:
    static intptr_t callback(hx::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    hx::AEffect* m_effect;
    float m_sampleRate;
};

} // namespace hxtest
