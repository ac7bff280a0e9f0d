/*
 * Implements the test host callback that effects under test call into. The constructor registers
 * this object as the only active host in a static. It also fills the time record with a stopped
 * 4/4 transport at 120 BPM. dispatch is the plain function pointer handed to the effect and
 * forwards to the active host's answer. answer counts time queries instead of recording them,
 * records every other call before running onCall, and gives fixed answers for a few opcodes.
 */
#include "support/FakeHost.h"

#include "shared/HxAssert.h"

#include <cstring>

namespace hxtest {

FakeHost* FakeHost::s_active = nullptr;

FakeHost::FakeHost()
{
    // A second live FakeHost would take over s_active from the first, so construction asserts that
    // none is active.
    hxassert(s_active == nullptr);
    // Zeroes every field the lines below leave alone, such as ppqPos, so the record starts at
    // position 0.
    std::memset(&timeInfo, 0, sizeof timeInfo);
    timeInfo.sampleRate = sampleRate;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    // The transport-playing bit is left off, so a new host reports a stopped transport until
    // setPlaying(true).
    timeInfo.flags = hx::kVstPpqPosValid | hx::kVstTempoValid | hx::kVstTimeSigValid;
    s_active = this;
}

FakeHost::~FakeHost()
{
    s_active = nullptr;
}

void FakeHost::setTempo(double bpm)
{
    timeInfo.tempo = bpm;
}

void FakeHost::setPpqPos(double quarters)
{
    timeInfo.ppqPos = quarters;
}

void FakeHost::setPlaying(bool playing)
{
    if (playing) {
        timeInfo.flags |= hx::kVstTransportPlaying;
    } else {
        timeInfo.flags &= ~hx::kVstTransportPlaying;
    }
}

std::vector<FakeHost::Call> FakeHost::callsWith(int32_t opcode) const
{
    std::vector<Call> found;
    for (Call const& call : calls) {
        if (call.opcode == opcode) {
            found.push_back(call);
        }
    }
    return found;
}

int FakeHost::countOf(int32_t opcode) const
{
    return static_cast<int>(callsWith(opcode).size());
}

intptr_t FakeHost::dispatch(hx::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // A call that arrives while no FakeHost is active, for example after the host was destroyed,
    // gets 0.
    return s_active != nullptr ? s_active->answer(effect, opcode, index, value, ptr, opt) : 0;
}

intptr_t FakeHost::answer(hx::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (opcode == hx::audioMasterGetTime) {
        ++timeInfoRequests;
        lastTimeInfoMask = value;
        if (onTimeQuery) {
            onTimeQuery();
        }
        // Hands out the address of the member record, which the effect can read only while this
        // host is alive.
        return timeInfoAvailable ? reinterpret_cast<intptr_t>(&timeInfo) : 0;
    }
    calls.push_back(Call{effect, opcode, index, value, ptr, opt, std::this_thread::get_id()});
    if (onCall) {
        // A copy: the handler may record more calls.
        Call const call = calls.back();
        onCall(call);
    }
    // Opcodes not listed here, and the effect's own notifications, answer 0.
    switch (opcode) {
    case hx::audioMasterVersion:
        return version;
    case hx::audioMasterGetSampleRate:
        return sampleRate;
    case hx::audioMasterGetBlockSize:
        return blockSize;
    case hx::audioMasterAutomate:
    case hx::audioMasterBeginEdit:
    case hx::audioMasterEndEdit:
    case hx::audioMasterWantMidi:
        return 1;
    default:
        return 0;
    }
}

} // namespace hxtest
