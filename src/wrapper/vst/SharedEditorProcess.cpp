#include "wrapper/vst/SharedEditorProcess.h"

#include <pthread.h>
#include <unistd.h>

namespace hx {

SharedEditorProcess& SharedEditorProcess::instance()
{
    // Destroyed with the module: no editor process outlives it.
    static SharedEditorProcess shared;
    return shared;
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
    instance().m_mutex.unlock();
}

void SharedEditorProcess::afterForkInChild()
{
    SharedEditorProcess& shared = instance();
    // The child's copies of the process's descriptors go; the parent's
    // process hears nothing of it.
    shared.m_process.forget();
    shared.m_owner = getpid();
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

void SharedEditorProcess::join()
{
    m_instances.fetch_add(1, std::memory_order_acq_rel);
}

void SharedEditorProcess::leave(bool mayWait)
{
    if (m_instances.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
    if (mayWait) {
        lock.lock();
    } else if (!lock.try_lock()) {
        // Its holder stops the process as it lets go.
        m_stopWhenLeft.store(true, std::memory_order_release);
        return;
    }
    checkOwner();
    if (m_instances.load(std::memory_order_acquire) == 0) {
        m_process.stop();
    }
    m_stopWhenLeft.store(false, std::memory_order_release);
}

SharedEditorProcess::Session SharedEditorProcess::attach(std::string const& executable, int stateFd, std::string* why)
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    checkOwner();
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
        int const socket = m_process.attach(stateFd, why);
        if (socket >= 0) {
            session = Session{socket, m_generation, m_process.pid()};
        } else {
            m_process.stop();
        }
    }
    stopIfLeft();
    return session;
}

bool SharedEditorProcess::isRunning(Generation generation)
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    checkOwner();
    bool const running = generation == m_generation && m_process.isRunning();
    stopIfLeft();
    return running;
}

void SharedEditorProcess::stop(Generation generation)
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    checkOwner();
    if (generation == m_generation) {
        m_process.stop();
    }
    stopIfLeft();
}

} // namespace hx
