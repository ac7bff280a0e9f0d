/*
 * An in-process VST host for tests, built around the module's entry point and the effect record it
 * returns. The constructor calls the entry and stores itself in the effect's resvd1, so the static
 * callback can route the effect's host calls to answer(). answer() replies to the version, time
 * and sample-rate queries and records every other call with its thread. Helpers dispatch opcodes,
 * set and read parameters and chunks, and process audio while advancing the time information. When
 * loading fails, every helper becomes a no-op.
 */
#include "support/TestHost.h"

#include "support/VstModule.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace hxtest {

namespace {

// The host whose entry call is running: during it the effect record does not
// exist yet, so its callbacks cannot find the host through resvd1.
thread_local TestHost* t_loadingHost = nullptr;

// The version this host reports, both during the entry call and after it.
constexpr intptr_t kHostInterfaceVersion = 2400;

} // namespace

// Starts at 44100 Hz and 120 bpm with the tempo and ppq flags set. An unloaded module leaves the
// host with no effect.
TestHost::TestHost(VstModule const& module, bool withCallback)
    : timeInfo()
    , m_effect(nullptr)
    , m_sampleRate(44100.0f)
{
    timeInfo.sampleRate = m_sampleRate;
    setTempo(120.0);
    if (!module.isLoaded()) {
        return;
    }
    // Set only around the entry call, so callbacks made before the effect exists still reach this
    // host.
    t_loadingHost = this;
    hx::AEffect* const effect = module.entry()(withCallback ? &TestHost::callback : nullptr);
    t_loadingHost = nullptr;
    // A null result or a wrong magic number leaves m_effect null, so every later helper does
    // nothing.
    if (effect == nullptr || effect->magic != hx::kEffectMagic) {
        return;
    }
    m_effect = effect;
    m_effect->resvd1 = reinterpret_cast<intptr_t>(this);
}

TestHost::~TestHost()
{
    if (m_effect != nullptr) {
        dispatch(hx::effClose);
        m_effect = nullptr;
    }
}

intptr_t TestHost::callback(hx::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // resvd1 holds the host once the constructor has stored it. Before that, the thread-local
    // loading host is used instead.
    TestHost* host = effect != nullptr ? reinterpret_cast<TestHost*>(effect->resvd1) : nullptr;
    if (host == nullptr) {
        host = t_loadingHost;
    }
    if (host == nullptr) {
        // Before the host stored itself (inside the entry): only the version.
        return opcode == hx::audioMasterVersion ? kHostInterfaceVersion : 0;
    }
    return host->answer(opcode, index, value, ptr, opt);
}

intptr_t TestHost::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case hx::audioMasterVersion:
        ++versionQueries;
        return kHostInterfaceVersion;
    case hx::audioMasterGetTime:
        ++timeInfoRequests;
        // Hands out a pointer to this host's own timeInfo, which stays valid while the host lives,
        // or 0 when timeInfoAvailable is off.
        return timeInfoAvailable ? reinterpret_cast<intptr_t>(&timeInfo) : 0;
    case hx::audioMasterGetSampleRate:
        // The rate is truncated to an integer: 44100.5 is answered as 44100.
        return static_cast<intptr_t>(m_sampleRate);
    default:
        (void)ptr;
        // Every other opcode is recorded with the calling thread's id and answered with 0, so
        // tests can check which calls came and from which thread.
        calls.push_back(Call{opcode, index, value, opt, std::this_thread::get_id()});
        if (onCall) {
            // A copy: the handler may record more calls.
            Call const call = calls.back();
            onCall(call);
        }
        return 0;
    }
}

int TestHost::countOf(int32_t opcode) const
{
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [opcode](Call const& c) { return c.opcode == opcode; }));
}

intptr_t TestHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (m_effect == nullptr) {
        return 0;
    }
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

// The rate is stored before effOpen, so any sample-rate query during these calls already gets the
// new value. The order is open, rate, block size, then resume.
void TestHost::start(float sampleRate, int blockSize)
{
    m_sampleRate = sampleRate;
    timeInfo.sampleRate = sampleRate;
    dispatch(hx::effOpen);
    dispatch(hx::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(hx::effSetBlockSize, 0, blockSize);
    dispatch(hx::effMainsChanged, 0, 1);
}

void TestHost::close()
{
    if (m_effect == nullptr) {
        return;
    }
    dispatch(hx::effMainsChanged, 0, 0);
    dispatch(hx::effClose);
    m_effect = nullptr;
}

// Unlike close(), sends effClose with no suspend first. m_effect is cleared before the call, so
// any reentrant helper call during it does nothing.
void TestHost::closeNow()
{
    hx::AEffect* const effect = m_effect;
    m_effect = nullptr;
    if (effect != nullptr) {
        effect->dispatcher(effect, hx::effClose, 0, 0, nullptr, 0.0f);
    }
}

std::string TestHost::text(int32_t opcode, int32_t index, std::size_t bytes)
{
    // One extra zero byte keeps the string terminated even if the effect fills all `bytes`.
    std::vector<char> buffer(bytes + 1, '\0');
    dispatch(opcode, index, 0, buffer.data());
    return std::string(buffer.data());
}

void TestHost::setParameter(int32_t index, float value)
{
    if (m_effect != nullptr) {
        m_effect->setParameter(m_effect, index, value);
    }
}

float TestHost::getParameter(int32_t index)
{
    return m_effect != nullptr ? m_effect->getParameter(m_effect, index) : 0.0f;
}

void TestHost::setTempo(double bpm)
{
    timeInfo.tempo = bpm;
    timeInfo.flags |= hx::kVstTempoValid | hx::kVstPpqPosValid;
}

void TestHost::setPlaying(bool playing)
{
    if (playing) {
        timeInfo.flags |= hx::kVstTransportPlaying;
    } else {
        timeInfo.flags &= ~hx::kVstTransportPlaying;
    }
}

void TestHost::process(float* left, float* right, float* outLeft, float* outRight, int32_t frames)
{
    if (m_effect == nullptr) {
        return;
    }
    float* inputs[2] = {left, right};
    float* outputs[2] = {outLeft, outRight};
    m_effect->processReplacing(m_effect, inputs, outputs, frames);
    if (advancePosition && frames > 0) {
        timeInfo.samplePos += frames;
        // The ppq position advances in quarter notes: 512 frames at 120 bpm and 44100 Hz add 512 *
        // 2 / 44100, about 0.0232.
        timeInfo.ppqPos += frames * timeInfo.tempo / 60.0 / timeInfo.sampleRate;
    }
}

void TestHost::processInBlocks(std::vector<float>& left, std::vector<float>& right,
                               std::vector<int> const& blockLengths)
{
    std::size_t frame = 0;
    std::size_t block = 0;
    while (frame < left.size() && !blockLengths.empty()) {
        // Block lengths repeat in turn, each at least 1, and the last block is cut to the frames
        // left. An empty list processes nothing.
        int const wanted = std::max(1, blockLengths[block++ % blockLengths.size()]);
        int const n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(wanted), left.size() - frame));
        process(&left[frame], &right[frame], &left[frame], &right[frame], n);
        frame += static_cast<std::size_t>(n);
    }
}

std::vector<float> TestHost::noise(std::size_t frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> out(frames);
    for (float& x : out) {
        x = dist(rng);
    }
    return out;
}

std::vector<unsigned char> TestHost::getChunk(bool program)
{
    void* data = nullptr;
    // Index 1 asks for the program chunk and 0 for the bank. A size of zero or less, or a null
    // pointer, gives an empty vector.
    intptr_t const size = dispatch(hx::effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr) {
        return {};
    }
    unsigned char const* const bytes = static_cast<unsigned char const*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

intptr_t TestHost::setChunk(std::vector<unsigned char> const& bytes, bool program)
{
    // A copy of the host's own, valid only during the call, as hosts hand it.
    std::vector<unsigned char> copy(bytes);
    // An empty chunk is passed as a null pointer with size 0.
    return dispatch(hx::effSetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()),
                    copy.empty() ? nullptr : copy.data());
}

} // namespace hxtest
