#pragma once

#include "platform/vst/AEffect.h"
#include "platform/vst/VstTimeInfo.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace hxtest {

class VstModule;

// One effect as a host holds it: made through the module's entry (the host
// then keeps its own pointer in resvd1), driven through the effect record
// only, with the host's answers to the effect's calls. Every call the effect
// makes (besides the time and the interface version) is recorded with the
// thread it came on, so a test can tell where the effect called from.
//
// dispatch, setParameter and getParameter: the host's threads, as a host
// calls them; processBlock: one processing thread at a time; calls(): any
// thread.
class HostedEffect
{
public:
    struct Call
    {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        float opt;
        std::thread::id thread;
    };

    static constexpr float kSampleRate = 44100.0f;
    static constexpr int kBlockFrames = 512;

    explicit HostedEffect(VstModule const& module);
    // Closes the effect if it is still open.
    ~HostedEffect();
    HostedEffect(HostedEffect const&) = delete;
    HostedEffect& operator=(HostedEffect const&) = delete;

    // Null when the entry returned none (or a record without the magic).
    hx::AEffect* effect() const { return m_effect; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // effOpen, the sample rate, the block size, resume.
    void start();
    // Suspend and effClose; effect() is null afterwards.
    void close();

    void setParameter(int32_t id, float value);
    float getParameter(int32_t id);

    // One block of a seeded noise through processReplacing, the song
    // position moving on; false when an output sample is not finite.
    bool processBlock();

    // The host closes the effect from inside its next answer to the time
    // query, on the processing thread inside processReplacing, as a host
    // does that removes an effect from its processing callback: effClose
    // there, and from then on nothing more of the effect (processBlock does
    // nothing). The host's other threads call nothing of the effect from
    // this call until closedInTimeQuery() answers true.
    void closeInNextTimeQuery();
    bool closedInTimeQuery() const { return m_closedInTimeQuery.load(std::memory_order_acquire); }
    // How long the processReplacing call that the close was made in took.
    long closingCallMicroseconds() const { return m_closingCallMicroseconds.load(); }

    std::vector<Call> calls() const;
    void clearCalls();

private:
    static intptr_t callback(hx::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, float opt);

    hx::AEffect* m_effect;
    mutable std::mutex m_callsMutex;
    std::vector<Call> m_calls;
    // The processing thread's own.
    hx::VstTimeInfo m_timeInfo;
    std::vector<float> m_input;
    std::vector<float> m_left;
    std::vector<float> m_right;
    uint32_t m_noiseState;
    std::atomic<bool> m_closeInTimeQuery;
    // The processing thread's own: the close was made in the current call.
    bool m_closingInThisCall;
    std::atomic<bool> m_closedInTimeQuery;
    std::atomic<long> m_closingCallMicroseconds;
};

} // namespace hxtest
