/*
 * Runs one effect's processing loop on its own thread. The thread starts from the constructor's
 * initializer list as the last declared member, so every field it reads is already set. Each pass
 * applies at most one pending automation value, processes a block, counts it, and sleeps until the
 * next 10 ms tick.
 */
#include "support/hosts/AudioThread.h"

#include "support/hosts/HostedEffect.h"

#include <chrono>
#include <cstring>

namespace hxtest {

namespace {

constexpr uint64_t kNoAutomation = ~uint64_t(0);

// A block of 512 frames at 44.1 kHz lasts 11.6 ms; a little less between
// blocks keeps the thread near real time on a loaded machine.
constexpr std::chrono::milliseconds kBlockPeriod(10);

} // namespace

AudioThread::AudioThread(HostedEffect& effect)
    : m_effect(effect)
    , m_running(true)
    , m_blocks(0)
    , m_badBlocks(0)
    , m_automation(kNoAutomation)
    , m_thread([this]() { run(); })
{
}

AudioThread::~AudioThread()
{
    stop();
}

void AudioThread::stop()
{
    m_running.store(false);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void AudioThread::automate(int id, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The id goes through uint32_t so that a negative id does not sign-extend into the high word.
    m_automation.store((static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) | bits);
}

void AudioThread::run()
{
    auto next = std::chrono::steady_clock::now();
    while (m_running.load()) {
        // exchange takes the pending value and clears it in one step, so each value is applied
        // once. A newer automate before this point replaces an unapplied one.
        uint64_t const automation = m_automation.exchange(kNoAutomation);
        if (automation != kNoAutomation) {
            uint32_t const bits = static_cast<uint32_t>(automation);
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            m_effect.setParameter(static_cast<int>(automation >> 32), value);
        }
        if (!m_effect.processBlock()) {
            ++m_badBlocks;
        }
        ++m_blocks;
        // Ticks are counted from the start, not from now, so a slow block shortens the next sleep.
        // When behind, sleep_until returns at once and blocks run back to back until the thread
        // catches up.
        next += kBlockPeriod;
        std::this_thread::sleep_until(next);
    }
}

} // namespace hxtest
