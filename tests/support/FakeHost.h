#pragma once

#include "platform/vst/AEffect.h"
#include "platform/vst/VstTimeInfo.h"

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace hxtest {

// A host callback for tests: answers the interface version, hands out a time
// record the test controls, and records every other call in order. One
// FakeHost is active at a time (the callback is a plain C function pointer
// and finds it through a static); construct it before the effect and keep it
// alive until the effect is closed.
class FakeHost
{
public:
    struct Call
    {
        hx::AEffect* effect;
        int32_t opcode;
        int32_t index;
        intptr_t value;
        void* ptr;
        float opt;
        // The thread the effect called from.
        std::thread::id thread;
    };

    FakeHost();
    ~FakeHost();

    FakeHost(FakeHost const&) = delete;
    FakeHost& operator=(FakeHost const&) = delete;

    // The callback to hand to an entry or an effect's constructor.
    static hx::audioMasterCallback callback() { return &FakeHost::dispatch; }

    // Answer to audioMasterVersion; 2400 unless a test changes it.
    int32_t version = hx::kVstInterfaceVersion;
    int32_t sampleRate = 44100; // audioMasterGetSampleRate
    int32_t blockSize = 512;    // audioMasterGetBlockSize

    // Answer to audioMasterGetTime, or null while timeInfoAvailable is false.
    // Not recorded in calls (it is asked once per block on the processing
    // thread); counted instead, with the last mask asked for.
    hx::VstTimeInfo timeInfo;
    bool timeInfoAvailable = true;
    int timeInfoRequests = 0;
    intptr_t lastTimeInfoMask = 0;
    void setTempo(double bpm);
    void setPpqPos(double quarters);
    void setPlaying(bool playing);

    // Runs inside audioMasterGetTime before it answers (a host may close
    // the effect from there).
    std::function<void()> onTimeQuery;

    // Every call but audioMasterGetTime, in order.
    std::vector<Call> calls;
    std::vector<Call> callsWith(int32_t opcode) const;
    int countOf(int32_t opcode) const;
    void clear() { calls.clear(); }
    // Runs inside the callback after a call was recorded, as a host's own
    // handling of it would (a host may close the effect right there).
    std::function<void(Call const&)> onCall;

private:
    static intptr_t dispatch(hx::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t answer(hx::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    static FakeHost* s_active;
};

} // namespace hxtest
