// Built without sanitizer instrumentation: the two child functions below run
// on stacks of their own inside the host's memory, with the host's thread
// suspended, and may call nothing but the kernel (no interceptor, no
// allocator, no lock another thread of the host could hold).

#include "wrapper/vst/DetachedSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

namespace hx {

namespace {

constexpr int kFirstDescriptor = 3;
constexpr std::size_t kStackBytes = 64 * 1024;
constexpr int kLastSignal = 64;
constexpr unsigned long kKernelSigsetBytes = 8;

// The kernel's own sigaction layout (x86-64): the C library's differs.
struct KernelSigaction
{
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

// The C library's own clone. A sanitizer's wrapper in front of it treats a
// child that shares the memory as a fork and resets its own state, which is
// the caller's too.
CloneFunction libraryClone()
{
    void* const library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    void* const symbol = library != nullptr ? dlsym(library, "clone") : nullptr;
    if (library != nullptr) {
        dlclose(library);
    }
    return symbol != nullptr ? reinterpret_cast<CloneFunction>(symbol) : &clone;
}

struct Launch
{
    CloneFunction clone;
    char const* path;
    char* const* argv;
    char* const* envp;
    // Above every target number, so no move clobbers another's source.
    int sources[DetachedSpawn::MAX_DESCRIPTORS];
    int count;
    char* programStack;
    // Written by the children (they share this memory).
    pid_t programPid;
    int programPidFd;
    int execError;
    int error;
};

// The program's process, on its own stack in the shared memory, with the
// intermediate process suspended until it executes or ends.
int programMain(void* argument)
{
    Launch* const launch = static_cast<Launch*>(argument);
    // Every handler back to its default before anything is unblocked: a
    // host's handler must never run here, and an ignored signal would stay
    // ignored across the exec.
    KernelSigaction const defaultAction{SIG_DFL, 0, nullptr, 0};
    for (int signal = 1; signal <= kLastSignal; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) {
            syscall(SYS_rt_sigaction, signal, &defaultAction, nullptr, kKernelSigsetBytes);
        }
    }
    for (int i = 0; i < launch->count; ++i) {
        // dup3 without flags: the copies stay open across the exec.
        if (syscall(SYS_dup3, launch->sources[i], kFirstDescriptor + i, 0) < 0) {
            launch->execError = errno;
            syscall(SYS_exit, 127);
        }
    }
    int const firstClosed = kFirstDescriptor + launch->count;
    if (syscall(SYS_close_range, firstClosed, ~0U, 0) != 0) {
        for (int fd = firstClosed; fd < 65536; ++fd) {
            syscall(SYS_close, fd);
        }
    }
    unsigned long const noSignals = 0;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &noSignals, nullptr, kKernelSigsetBytes);
    syscall(SYS_execve, launch->path, launch->argv, launch->envp);
    launch->execError = errno;
    syscall(SYS_exit, 127);
    return 127;
}

// The intermediate process: shares the caller's memory and descriptor table,
// so the program's pidfd lands in the caller's table. It ends as soon as the
// program has executed, which reparents the program.
int intermediateMain(void* argument)
{
    Launch* const launch = static_cast<Launch*>(argument);
    int pidFd = -1;
    pid_t const pid = launch->clone(programMain, launch->programStack + kStackBytes,
                                    CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, launch, &pidFd);
    if (pid < 0) {
        launch->error = errno;
        return 0;
    }
    launch->programPid = pid;
    launch->programPidFd = pidFd;
    if (launch->execError != 0) {
        // Ended before it ran anything: reaped here, not left to the system.
        siginfo_t info;
        syscall(SYS_waitid, P_PIDFD, pidFd, &info, WEXITED, nullptr);
        launch->error = launch->execError;
    }
    return 0;
}

} // namespace

DetachedSpawn::Result DetachedSpawn::start(char const* path, char* const* argv, char* const* envp,
                                           int const* descriptors, int count)
{
    Result result;
    if (count < 0 || count > MAX_DESCRIPTORS) {
        result.error = EINVAL;
        return result;
    }
    Launch launch{};
    launch.clone = libraryClone();
    launch.path = path;
    launch.argv = argv;
    launch.envp = envp;
    launch.count = 0;
    launch.programPid = -1;
    launch.programPidFd = -1;
    int const above = kFirstDescriptor + count;
    for (int i = 0; i < count; ++i) {
        int const moved = fcntl(descriptors[i], F_DUPFD_CLOEXEC, above);
        if (moved < 0) {
            result.error = errno;
            for (int j = 0; j < launch.count; ++j) {
                close(launch.sources[j]);
            }
            return result;
        }
        launch.sources[launch.count++] = moved;
    }
    void* const stacks =
        mmap(nullptr, 2 * kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stacks == MAP_FAILED) {
        result.error = errno;
    } else {
        char* const intermediateStack = static_cast<char*>(stacks);
        launch.programStack = intermediateStack + kStackBytes;
        // Resolved here, in the caller, before any child could need it.
        (void)syscall(SYS_getpid);

        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        int intermediatePidFd = -1;
        // Exit signal 0: the host's own child handling never sees it.
        pid_t const intermediate =
            launch.clone(intermediateMain, intermediateStack + kStackBytes,
                         CLONE_VM | CLONE_VFORK | CLONE_FILES | CLONE_PIDFD, &launch, &intermediatePidFd);
        int const cloneError = errno;
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);

        if (intermediate < 0) {
            result.error = cloneError;
        } else {
            // It has ended already (the vfork semantics held us until then):
            // this only collects it, through its own descriptor.
            siginfo_t info;
            while (syscall(SYS_waitid, P_PIDFD, intermediatePidFd, &info, WEXITED | __WALL, nullptr) != 0 &&
                   errno == EINTR) {}
            close(intermediatePidFd);
            result.error = launch.error;
        }
        munmap(stacks, 2 * kStackBytes);
    }
    for (int i = 0; i < launch.count; ++i) {
        close(launch.sources[i]);
    }
    if (result.error == 0 && launch.programPidFd >= 0) {
        result.pid = launch.programPid;
        result.pidFd = launch.programPidFd;
    } else {
        if (launch.programPidFd >= 0) {
            close(launch.programPidFd);
        }
        if (result.error == 0) {
            result.error = ECHILD;
        }
    }
    return result;
}

} // namespace hx
