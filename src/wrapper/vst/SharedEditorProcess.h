#pragma once

#include "wrapper/vst/EditorProcess.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace hx {

// The one editor process of this module in this host: every instance's
// editor is a window in it, with a socket and a shared state of its own. An
// editor process costs its toolkit, its OpenGL driver and its libraries once,
// however many editors it shows; the price is that a failure of one editor
// ends them all (the next open starts the process again, and each editor
// looks as it was left).
//
// It is this module's own: a second copy of the module in the same host, or
// another host, has a process of its own. It starts with the first attach,
// and ends when the last instance leaves (or with the module).
//
// It belongs to the host process that started it: a child the host forks
// (with or without exec, ending with exit() or not) never signals it, waits
// for it or sends it anything over a socket, not even in the module's static
// teardown, and starts a process of its own when it opens an editor. What a
// child without exec does share with it is each inherited instance's shared
// state (EditorStateWriter): a sealed memfd mapped MAP_SHARED in the host
// and in the editor process, which the fork keeps mapped, so the values,
// texts and suspended state the child's copy of an instance stores land
// where the parent's editor reads them. A fork waits for a call in progress
// here, so the child never inherits the lock held.
//
// Any host thread but the audio thread: the calls are serialised here, and
// none waits for the editor process. The one exception is an instance's
// leave on the audio thread, which never waits for the lock.
class SharedEditorProcess
{
public:
    // A process's turn: a new process has a new generation, so an instance
    // can tell whether the process its editor was in still runs.
    using Generation = std::uint64_t;

    struct Session
    {
        // The effect's end of the instance's socket; -1 when none.
        int socket = -1;
        // The socket refuses descriptors (the kernel can).
        bool refusing = false;
        Generation generation = 0;
        pid_t pid = -1;
    };

    static SharedEditorProcess& instance();

    // An instance that may show an editor comes or goes; when the last one
    // goes, the process is ended. mayWait false (the audio thread): the lock
    // is only tried, and when it is held, its holder ends the process once
    // it has let go, should no instance be left by then.
    void join();
    void leave(bool mayWait = true);

    // Attaches one instance's editor: starts the process when none runs.
    // The socket is -1, with the reason in *why, when it cannot.
    Session attach(std::string const& executable, int stateFd, std::string* why);
    // Whether the process of that generation still runs.
    bool isRunning(Generation generation);
    // Ends the process when it is still of that generation: one of its
    // editors failed, and takes the others with it.
    void stop(Generation generation);

    SharedEditorProcess(SharedEditorProcess const&) = delete;
    SharedEditorProcess& operator=(SharedEditorProcess const&) = delete;

    // Tests only: runs on the thread that holds the lock just before it lets
    // go, after it made a stop left to it: the last moment a leave on the
    // audio thread can find the lock held. Null for none.
    static void setBeforeLettingGoForTesting(void (*hook)());

private:
    class Hold;

    SharedEditorProcess();
    ~SharedEditorProcess();
    // After the host forked, the process belongs to the parent: the child
    // lets go of it without a signal. Under the lock.
    void checkOwner();
    // Under the lock: a stop an instance's leave on the audio thread could
    // not make.
    void stopIfLeft();
    // Lets go of the lock, then takes it back for a stop left while it was
    // held, unless another thread holds it by then (which does the same).
    void letGo();

    static void beforeFork();
    static void afterForkInParent();
    static void afterForkInChild();

    std::mutex m_mutex;
    EditorProcess m_process;
    Generation m_generation = 0;
    pid_t m_owner = -1;
    std::atomic<long> m_instances{0};
    // Set by the last leave before it takes the lock or tries it; consumed
    // under the lock.
    std::atomic<bool> m_stopWhenLeft{false};
};

} // namespace hx
