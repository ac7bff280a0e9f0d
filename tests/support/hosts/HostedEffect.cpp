/*
 * Hosts one effect through its AEffect record. The constructor calls the module's entry with the
 * static callback, then stores this in resvd1 so later callbacks find their HostedEffect. start
 * and close send the opening and shutdown opcodes, and processBlock runs one block of noise
 * through processReplacing. answer serves the effect's host queries and records the unhandled
 * ones, with their thread, for the scenarios. closeInNextTimeQuery arms an effClose that runs
 * inside the next audioMasterGetTime.
 */
#include "support/hosts/HostedEffect.h"

#include "support/VstModule.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace hxtest {

namespace {

// Answered to audioMasterVersion, even when no HostedEffect is found.
constexpr intptr_t kHostInterfaceVersion = 2400;
constexpr double kTempoBpm = 120.0;

// The effect being made: inside the entry the record is not out yet, so its
// calls cannot find the host through resvd1.
thread_local HostedEffect* t_loading = nullptr;

} // namespace

HostedEffect::HostedEffect(VstModule const& module)
    : m_effect(nullptr)
    , m_timeInfo()
    , m_input(kBlockFrames)
    , m_left(kBlockFrames)
    , m_right(kBlockFrames)
    , m_noiseState(12345u)
    , m_closeInTimeQuery(false)
    , m_closingInThisCall(false)
    , m_closedInTimeQuery(false)
    , m_closingCallMicroseconds(0)
{
    // The effect sees a playing transport in 4/4 at 120 bpm, with the position, tempo and time
    // signature flagged valid.
    m_timeInfo.sampleRate = kSampleRate;
    m_timeInfo.tempo = kTempoBpm;
    m_timeInfo.timeSigNumerator = 4;
    m_timeInfo.timeSigDenominator = 4;
    m_timeInfo.flags = hx::kVstTransportPlaying | hx::kVstPpqPosValid | hx::kVstTempoValid | hx::kVstTimeSigValid;
    // With no module loaded, m_effect stays null and every later call does nothing.
    if (!module.isLoaded()) {
        return;
    }
    // Set only around the entry call and only on this thread, so callbacks made during the entry,
    // before resvd1 is set, still reach this object.
    t_loading = this;
    hx::AEffect* const effect = module.entry()(&HostedEffect::callback);
    t_loading = nullptr;
    // A record with the wrong magic is neither kept nor closed.
    if (effect == nullptr || effect->magic != hx::kEffectMagic) {
        return;
    }
    m_effect = effect;
    m_effect->resvd1 = reinterpret_cast<intptr_t>(this);
}

HostedEffect::~HostedEffect()
{
    // The destructor sends effClose alone, without effMainsChanged, and only when close has not
    // already run.
    if (m_effect != nullptr) {
        dispatch(hx::effClose);
        m_effect = nullptr;
    }
}

intptr_t HostedEffect::callback(hx::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt)
{
    (void)ptr;
    HostedEffect* host = effect != nullptr ? reinterpret_cast<HostedEffect*>(effect->resvd1) : nullptr;
    if (host == nullptr) {
        host = t_loading;
    }
    if (host == nullptr) {
        return opcode == hx::audioMasterVersion ? kHostInterfaceVersion : 0;
    }
    return host->answer(opcode, index, value, opt);
}

intptr_t HostedEffect::answer(int32_t opcode, int32_t index, intptr_t value, float opt)
{
    switch (opcode) {
    case hx::audioMasterVersion:
        return kHostInterfaceVersion;
    case hx::audioMasterGetTime:
        // Asked from the processing thread, inside processReplacing.
        if (m_closeInTimeQuery.exchange(false)) {
            hx::AEffect* const effect = m_effect;
            m_effect = nullptr;
            m_closingInThisCall = true;
            effect->dispatcher(effect, hx::effClose, 0, 0, nullptr, 0.0f);
        }
        // The time info is still returned after the close, since the effect is inside
        // processReplacing and may read it.
        return reinterpret_cast<intptr_t>(&m_timeInfo);
    case hx::audioMasterGetSampleRate:
        return static_cast<intptr_t>(kSampleRate);
    case hx::audioMasterGetBlockSize:
        return kBlockFrames;
    default: {
        // Locked because calls can come from the main and processing threads; the thread id shows
        // which thread sent each call.
        std::lock_guard<std::mutex> lock(m_callsMutex);
        m_calls.push_back(Call{opcode, index, value, opt, std::this_thread::get_id()});
        return 0;
    }
    }
}

intptr_t HostedEffect::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return m_effect != nullptr ? m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt) : 0;
}

void HostedEffect::start()
{
    dispatch(hx::effOpen);
    dispatch(hx::effSetSampleRate, 0, 0, nullptr, kSampleRate);
    dispatch(hx::effSetBlockSize, 0, kBlockFrames);
    dispatch(hx::effMainsChanged, 0, 1);
}

void HostedEffect::close()
{
    if (m_effect == nullptr) {
        return;
    }
    // Processing is switched off before effClose; a second close does nothing.
    dispatch(hx::effMainsChanged, 0, 0);
    dispatch(hx::effClose);
    m_effect = nullptr;
}

void HostedEffect::setParameter(int32_t id, float value)
{
    if (m_effect != nullptr) {
        m_effect->setParameter(m_effect, id, value);
    }
}

float HostedEffect::getParameter(int32_t id)
{
    return m_effect != nullptr ? m_effect->getParameter(m_effect, id) : 0.0f;
}

bool HostedEffect::processBlock()
{
    if (m_effect == nullptr) {
        return true;
    }
    for (float& x : m_input) {
        // A 32-bit linear congruential noise in -0.5..0.5: no allocation,
        // no lock, as a host's processing thread does.
        m_noiseState = m_noiseState * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give 0..1, minus 0.5. From the seed 12345 the state
        // becomes 87628868, its top bits 342300, and the sample about -0.4796.
        x = static_cast<float>(m_noiseState >> 8) / 16777216.0f - 0.5f;
    }
    // The same noise goes to both channels, and processing is done in place: inputs and outputs
    // are the same buffers.
    std::memcpy(m_left.data(), m_input.data(), m_input.size() * sizeof(float));
    std::memcpy(m_right.data(), m_input.data(), m_input.size() * sizeof(float));
    float* channels[2] = {m_left.data(), m_right.data()};
    // The effect may be closed inside the call (closeInNextTimeQuery).
    hx::AEffect* const effect = m_effect;
    auto const start = std::chrono::steady_clock::now();
    // The local copy is used because the effClose inside the call clears m_effect.
    effect->processReplacing(effect, channels, channels, kBlockFrames);
    if (m_closingInThisCall) {
        m_closingInThisCall = false;
        m_closingCallMicroseconds.store(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count()));
        // Stored only after the call returns, and the duration is stored before the release, so a
        // reader that acquires m_closedInTimeQuery also sees the duration.
        m_closedInTimeQuery.store(true, std::memory_order_release);
    }
    m_timeInfo.samplePos += kBlockFrames;
    // The position advances by frames times tempo over 60 over the sample rate in beats per block.
    m_timeInfo.ppqPos += kBlockFrames * kTempoBpm / 60.0 / kSampleRate;
    // False when any output sample is NaN or infinite; the position has already advanced.
    for (int k = 0; k < kBlockFrames; ++k) {
        if (!std::isfinite(m_left[k]) || !std::isfinite(m_right[k])) {
            return false;
        }
    }
    return true;
}

void HostedEffect::closeInNextTimeQuery()
{
    m_closeInTimeQuery.store(true);
}

std::vector<HostedEffect::Call> HostedEffect::calls() const
{
    std::lock_guard<std::mutex> lock(m_callsMutex);
    return m_calls;
}

void HostedEffect::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_callsMutex);
    m_calls.clear();
}

} // namespace hxtest
