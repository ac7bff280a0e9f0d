/*
 * Plays a minimal VST 2.4 host: loadModule resolves a module's entry, each Instance calls it with
 * hostCallback and readies the effect, an AudioThread processes the instances in real time, and
 * idleAt30Hz and idleFor play the UI thread with effEditIdle. The audio thread moves the shared
 * transport on after every block, and effects read it through audioMasterGetTime.
 * audioMasterAutomate calls from all instances are counted in one shared atomic.
 */
#include "BenchHost.h"

#include "platform/vst/ERect.h"
#include "platform/vst/VstTimeInfo.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <time.h>

namespace hxbench {

namespace {

struct Transport
{
    hx::VstTimeInfo info{};
    Transport()
    {
        info.sampleRate = kSampleRate;
        info.tempo = 120.0;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        info.flags = hx::kVstTransportPlaying | hx::kVstTempoValid | hx::kVstPpqPosValid | hx::kVstTimeSigValid;
    }
    void advance(int frames)
    {
        info.samplePos += frames;
        // The beat position is derived from the sample position: after one 512-frame block it is
        // 512 / 44100 x 120 / 60, about 0.0232.
        info.ppqPos = info.samplePos / kSampleRate * info.tempo / 60.0;
    }
};

// Read by the effects during processing and moved on between blocks, both
// on the audio thread.
Transport g_transport;
std::atomic<int> g_automateCalls{0};

// Answers the version, the shared transport, the fixed rate and block size, and counts automation;
// any other opcode gets 0.
intptr_t hostCallback(hx::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode) {
    case hx::audioMasterVersion:
        return hx::kVstInterfaceVersion;
    case hx::audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&g_transport.info);
    case hx::audioMasterGetSampleRate:
        return static_cast<intptr_t>(kSampleRate);
    case hx::audioMasterGetBlockSize:
        return kBlockFrames;
    case hx::audioMasterAutomate:
        g_automateCalls.fetch_add(1, std::memory_order_relaxed);
        return 0;
    default:
        return 0;
    }
}

int ignoreXError(Display*, XErrorEvent* event)
{
    // Returning lets the bench go on after an X error, which is only logged.
    std::fprintf(stderr, "X error %d (request %d) ignored\n", event->error_code, event->request_code);
    return 0;
}

} // namespace

double msSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

VstEntry loadModule(std::string const& module)
{
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than mid-run;
    // RTLD_LOCAL keeps the module's symbols out of other modules' lookups.
    void* const handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
        std::exit(1);
    }
    void* symbol = dlsym(handle, "VSTPluginMain");
    if (symbol == nullptr) {
        // The older name of the same entry, which hosts still look up and
        // some modules export alone.
        symbol = dlsym(handle, "main");
    }
    VstEntry const entry = reinterpret_cast<VstEntry>(symbol);
    if (entry == nullptr) {
        std::fprintf(stderr, "neither VSTPluginMain nor main in %s\n", module.c_str());
        std::exit(1);
    }
    return entry;
}

int automateCalls()
{
    return g_automateCalls.load();
}

Instance::Instance(VstEntry entry)
{
    m_effect = entry(hostCallback);
    if (m_effect == nullptr || m_effect->magic != hx::kEffectMagic) {
        std::fprintf(stderr, "the entry returned no effect\n");
        std::exit(1);
    }
    // One buffer per channel the effect declares, with inputs held at a constant 0.25 and outputs
    // zeroed; a negative count gives none.
    m_in.assign(static_cast<std::size_t>(std::max(0, m_effect->numInputs)), std::vector<float>(kBlockFrames, 0.25f));
    m_out.assign(static_cast<std::size_t>(std::max(0, m_effect->numOutputs)), std::vector<float>(kBlockFrames, 0.0f));
    for (std::vector<float>& channel : m_in) {
        m_inputs.push_back(channel.data());
    }
    for (std::vector<float>& channel : m_out) {
        m_outputs.push_back(channel.data());
    }
    // Opens the effect, passes the rate in the float argument and the block size in the value,
    // resumes it, then processes one block.
    dispatch(hx::effOpen);
    dispatch(hx::effSetSampleRate, 0, 0, nullptr, kSampleRate);
    dispatch(hx::effSetBlockSize, 0, kBlockFrames);
    dispatch(hx::effMainsChanged, 0, 1);
    process();
}

intptr_t Instance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

void Instance::process()
{
    m_effect->processReplacing(m_effect, m_inputs.data(), m_outputs.data(), kBlockFrames);
}

void Instance::setParameter(int id, float value)
{
    m_effect->setParameter(m_effect, id, value);
}

std::string Instance::display(int id)
{
    char text[256] = {};
    dispatch(hx::effGetParamDisplay, id, 0, text);
    return text;
}

void Instance::editorSize(int& width, int& height)
{
    hx::ERect* rect = nullptr;
    // The effect answers by storing a pointer to its rectangle through ptr; a missing or empty
    // rectangle ends the process.
    dispatch(hx::effEditGetRect, 0, 0, &rect);
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) {
        std::fprintf(stderr, "effEditGetRect gave no size\n");
        std::exit(1);
    }
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
}

void Instance::close()
{
    dispatch(hx::effMainsChanged, 0, 0);
    dispatch(hx::effClose);
    m_effect = nullptr;
}

Display* openDisplay()
{
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display (run under tests/run-with-display.sh)\n");
        std::exit(1);
    }
    XSetErrorHandler(ignoreXError);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTEST extension\n");
        std::exit(1);
    }
    return display;
}

AudioThread::AudioThread(std::vector<Instance*> instances, int automatedId)
    : m_instances(std::move(instances))
    , m_automatedId(automatedId)
    , m_thread([this] { run(); })
{
}

AudioThread::~AudioThread()
{
    // The thread sees the cleared flag at its next loop test, which can be up to one period, about
    // 11.6 ms, away.
    m_running.store(false);
    m_thread.join();
}

void AudioThread::run()
{
    double const periodS = kBlockFrames / static_cast<double>(kSampleRate);
    long const periodNs = static_cast<long>(periodS * 1e9);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    long block = 0;
    while (m_running.load(std::memory_order_relaxed)) {
        if (automate.load(std::memory_order_relaxed) && m_automatedId >= 0 && !m_instances.empty()) {
            // Down and up across most of the range once every 2 s.
            double const t = static_cast<double>(block) * periodS;
            // 0.5 + 0.4 sin(pi t) moves between 0.1 and 0.9 with a 2 s period.
            float const value = static_cast<float>(0.5 + 0.4 * std::sin(2.0 * M_PI * t / 2.0));
            m_instances.front()->setParameter(m_automatedId, value);
        }
        Clock::time_point const start = Clock::now();
        for (Instance* instance : m_instances) {
            instance->process();
        }
        long const us = static_cast<long>(msSince(start) * 1000.0);
        // Only this thread writes the worst time, so the separate compare and store cannot lose a
        // larger value.
        if (us > worstProcessUs.load(std::memory_order_relaxed)) {
            worstProcessUs.store(us, std::memory_order_relaxed);
        }
        g_transport.advance(kBlockFrames);
        ++block;
        blocks.store(block, std::memory_order_relaxed);
        // Deadlines are absolute and advance one period from the previous deadline, not from now,
        // so wake-up delays do not add up; tv_nsec carries into tv_sec.
        next.tv_nsec += periodNs;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // A block counts as late when processing ended past its deadline; clock_nanosleep then
        // returns at once, letting the loop catch up.
        if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec)) {
            late.fetch_add(1, std::memory_order_relaxed);
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

void idleAt30Hz(std::vector<Instance*> const& open, double seconds)
{
    Clock::time_point const start = Clock::now();
    Clock::time_point next = start;
    while (msSince(start) < seconds * 1000.0) {
        for (Instance* instance : open) {
            instance->dispatch(hx::effEditIdle);
        }
        // Absolute steps of 33333 µs (integer division) from the start, so the rate holds at 30 Hz
        // whatever each idle round costs; the last sleep may end past `seconds`.
        next += std::chrono::microseconds(1000000 / 30);
        std::this_thread::sleep_until(next);
    }
}

void idleFor(std::vector<Instance*> const& open, double ms)
{
    Clock::time_point const start = Clock::now();
    while (msSince(start) < ms) {
        for (Instance* instance : open) {
            instance->dispatch(hx::effEditIdle);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace hxbench
