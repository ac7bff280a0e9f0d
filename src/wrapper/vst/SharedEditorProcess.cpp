#include "wrapper/vst/SharedEditorProcess.h"

#include <unistd.h>

namespace hx {

SharedEditorProcess& SharedEditorProcess::instance()
{
    // Destroyed with the module: no editor process outlives it.
    static SharedEditorProcess shared;
    return shared;
}

void SharedEditorProcess::checkOwner()
{
    pid_t const self = getpid();
    if (m_owner != self) {
        m_process.forget();
        m_owner = self;
    }
}

void SharedEditorProcess::join()
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    ++m_instances;
}

void SharedEditorProcess::leave()
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    checkOwner();
    if (m_instances > 0 && --m_instances == 0) {
        m_process.stop();
    }
}

SharedEditorProcess::Session SharedEditorProcess::attach(std::string const& executable, int stateFd, std::string* why)
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    checkOwner();
    // A process that does not take the attach is ended and a fresh one
    // tried, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_process.isRunning()) {
            if (!m_process.start(executable, why)) {
                return Session();
            }
            ++m_generation;
        }
        int const socket = m_process.attach(stateFd, why);
        if (socket >= 0) {
            return Session{socket, m_generation, m_process.pid()};
        }
        m_process.stop();
    }
    return Session();
}

bool SharedEditorProcess::isRunning(Generation generation)
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    checkOwner();
    return generation == m_generation && m_process.isRunning();
}

void SharedEditorProcess::stop(Generation generation)
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    checkOwner();
    if (generation == m_generation) {
        m_process.stop();
    }
}

} // namespace hx
