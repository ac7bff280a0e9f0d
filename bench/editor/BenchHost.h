#pragma once

#include "platform/vst/AEffect.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// The bench's host: it loads a VST 2.4 module with dlopen and drives it
// through its record only, as a host does, with a 44.1 kHz transport at
// 120 bpm and 512-frame blocks. Any module will do: Swivelo.so, an older
// build of it, or a reference plug-in.
namespace hxbench {

using Clock = std::chrono::steady_clock;

constexpr float kSampleRate = 44100.0f;
constexpr int kBlockFrames = 512;

double msSince(Clock::time_point from, Clock::time_point to = Clock::now());

typedef hx::AEffect* (*VstEntry)(hx::audioMasterCallback);

// dlopen and the entry; ends the process with a line when either fails.
VstEntry loadModule(std::string const& module);

// audioMasterAutomate calls the host has had from every instance.
int automateCalls();

// One effect instance, opened, set to 44.1 kHz and 512 frames, resumed, and
// one block processed, as a host leaves an effect it has just added.
class Instance
{
public:
    explicit Instance(VstEntry entry);
    Instance(Instance const&) = delete;
    Instance& operator=(Instance const&) = delete;

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // Host's audio thread.
    void process();
    // Any thread, as host automation.
    void setParameter(int id, float value);
    std::string display(int id);
    // The editor's size from effEditGetRect; ends the process when there is none.
    void editorSize(int& width, int& height);
    // effMainsChanged off, then effClose.
    void close();

private:
    hx::AEffect* m_effect = nullptr;
    std::vector<std::vector<float>> m_in;
    std::vector<std::vector<float>> m_out;
    std::vector<float*> m_inputs;
    std::vector<float*> m_outputs;
};

// The host's own X connection, with XTEST; ends the process when there is none.
Display* openDisplay();

// The host's audio thread: a block for each of `instances` every 512 / 44100 s
// in real time; while `automate` is set, the parameter `automatedId` of the
// first instance moves before every block.
class AudioThread
{
public:
    AudioThread(std::vector<Instance*> instances, int automatedId);
    ~AudioThread();
    AudioThread(AudioThread const&) = delete;
    AudioThread& operator=(AudioThread const&) = delete;

    std::atomic<bool> automate{true};
    std::atomic<long> blocks{0};
    std::atomic<long> late{0};
    std::atomic<long> worstProcessUs{0};

private:
    void run();

    std::vector<Instance*> m_instances;
    int m_automatedId;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

// The host's user-interface thread: effEditIdle for every instance in
// `open`, 30 times a second, for a while.
void idleAt30Hz(std::vector<Instance*> const& open, double seconds);

// The same, every 10 ms, as a host's UI thread does between events.
void idleFor(std::vector<Instance*> const& open, double ms);

} // namespace hxbench
