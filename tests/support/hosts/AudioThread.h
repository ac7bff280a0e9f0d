#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace hxtest {

class HostedEffect;

// A host's processing thread for one effect: a block through processReplacing
// about every block's length of time, until it is stopped; host automation
// handed to it is written with setParameter just before the next block, as
// a host plays back an automation lane.
//
// automate, blocks, badBlocks: any thread; the thread itself runs apart.
class AudioThread
{
public:
    // Starts processing at once.
    explicit AudioThread(HostedEffect& effect);
    // Stops and joins.
    ~AudioThread();
    AudioThread(AudioThread const&) = delete;
    AudioThread& operator=(AudioThread const&) = delete;

    void stop();
    // Written before the next block; a later call before it replaces it.
    void automate(int id, float value);

    long blocks() const { return m_blocks.load(); }
    // Blocks with a sample that was not finite.
    long badBlocks() const { return m_badBlocks.load(); }

private:
    void run();

    HostedEffect& m_effect;
    std::atomic<bool> m_running;
    std::atomic<long> m_blocks;
    std::atomic<long> m_badBlocks;
    // The pending automation: the id in the high word (all ones for none),
    // the value's bits in the low word, so the pair moves as one.
    std::atomic<uint64_t> m_automation;
    std::thread m_thread;
};

} // namespace hxtest
