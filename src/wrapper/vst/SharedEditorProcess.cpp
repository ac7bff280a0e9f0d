#include "wrapper/vst/SharedEditorProcess.h"

#include <pthread.h>
#include <unistd.h>

namespace hx {

namespace {

std::atomic<void (*)()> g_beforeLettingGo{nullptr};

} // namespace

// The lock, taken for one call from a host thread that may wait for it.
class SharedEditorProcess::Hold
{
public:
    explicit Hold(SharedEditorProcess& shared)
        : m_shared(shared)
    {
        m_shared.m_mutex.lock();
        m_shared.checkOwner();
    }
    ~Hold() { m_shared.letGo(); }
    Hold(Hold const&) = delete;
    Hold& operator=(Hold const&) = delete;

private:
    SharedEditorProcess& m_shared;
};

SharedEditorProcess& SharedEditorProcess::instance()
{
    // Destroyed with the module: no editor process outlives it.
    static SharedEditorProcess shared;
    return shared;
}

void SharedEditorProcess::setBeforeLettingGoForTesting(void (*hook)())
{
    g_beforeLettingGo.store(hook, std::memory_order_release);
}

SharedEditorProcess::SharedEditorProcess()
    : m_owner(getpid())
{
    // Unregistered by the C library when the module is unloaded.
    pthread_atfork(&SharedEditorProcess::beforeFork, &SharedEditorProcess::afterForkInParent,
                   &SharedEditorProcess::afterForkInChild);
}

SharedEditorProcess::~SharedEditorProcess()
{
    // A child the host forked runs this too when it ends with exit(): the
    // process is the parent's, and goes only with the parent's module.
    if (m_owner != getpid()) {
        m_process.forget();
    }
}

void SharedEditorProcess::beforeFork()
{
    // Whatever another thread does here finishes first: the child never
    // holds a lock its parent's thread took, nor a half-made process.
    instance().m_mutex.lock();
}

void SharedEditorProcess::afterForkInParent()
{
    // The last instance may have left on the audio thread during the fork.
    instance().letGo();
}

void SharedEditorProcess::afterForkInChild()
{
    SharedEditorProcess& shared = instance();
    // The child's copies of the process's descriptors go; the parent's
    // process hears nothing of it, and a stop left for it is the parent's.
    shared.m_process.forget();
    shared.m_owner = getpid();
    shared.m_stopWhenLeft.store(false, std::memory_order_relaxed);
    shared.m_mutex.unlock();
}

void SharedEditorProcess::checkOwner()
{
    pid_t const self = getpid();
    if (m_owner != self) {
        m_process.forget();
        m_owner = self;
    }
}

void SharedEditorProcess::stopIfLeft()
{
    if (m_stopWhenLeft.exchange(false, std::memory_order_acq_rel) && m_instances.load(std::memory_order_acquire) == 0) {
        m_process.stop();
    }
}

void SharedEditorProcess::letGo()
{
    for (;;) {
        stopIfLeft();
        if (void (*const hook)() = g_beforeLettingGo.load(std::memory_order_acquire)) {
            hook();
        }
        m_mutex.unlock();
        // A leave that found the lock held since the stop above sets the flag
        // before it tries the lock, and this looks after letting go: the
        // leave finds the lock free, or this sees its flag (both ends are
        // full barriers, and POSIX's try never fails on a free lock).
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!m_stopWhenLeft.load(std::memory_order_relaxed) || !m_mutex.try_lock()) {
            return;
        }
        checkOwner();
    }
}

void SharedEditorProcess::join()
{
    m_instances.fetch_add(1, std::memory_order_acq_rel);
}

void SharedEditorProcess::leave(bool mayWait)
{
    if (m_instances.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    // The stop is asked for before the lock is tried: should a holder have
    // it, that holder sees the request once it has let go (letGo).
    m_stopWhenLeft.store(true, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (mayWait) {
        m_mutex.lock();
    } else if (!m_mutex.try_lock()) {
        return;
    }
    checkOwner();
    letGo();
}

SharedEditorProcess::Session SharedEditorProcess::attach(std::string const& executable, int stateFd, std::string* why)
{
    Hold const hold(*this);
    Session session;
    // A process that does not take the attach is ended and a fresh one
    // tried, once.
    for (int attempt = 0; attempt < 2 && session.socket < 0; ++attempt) {
        if (!m_process.isRunning()) {
            if (!m_process.start(executable, why)) {
                break;
            }
            ++m_generation;
        }
        bool refusing = false;
        int const socket = m_process.attach(stateFd, &refusing, why);
        if (socket >= 0) {
            session = Session{socket, refusing, m_generation, m_process.pid()};
        } else {
            m_process.stop();
        }
    }
    return session;
}

bool SharedEditorProcess::isRunning(Generation generation)
{
    Hold const hold(*this);
    return generation == m_generation && m_process.isRunning();
}

void SharedEditorProcess::stop(Generation generation)
{
    Hold const hold(*this);
    if (generation == m_generation) {
        m_process.stop();
    }
}

} // namespace hx
