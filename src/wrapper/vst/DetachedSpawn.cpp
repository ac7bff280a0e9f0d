// Built without sanitizer instrumentation: the two child functions below run
// on stacks of their own inside the host's memory, with the host's thread
// suspended, and may call nothing but the kernel (no interceptor, no
// allocator, no lock another thread of the host could hold): their system
// calls are made by hand, so that not even errno is written.

#include "wrapper/vst/DetachedSpawn.h"

#include "wrapper/channel/HighDescriptor.h"
#include "wrapper/vst/ChildReaper.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef SYS_close_range
#define SYS_close_range 436
#endif

#if !defined(__x86_64__) &&                                                                                            \
    !(defined(__aarch64__) && defined(__ORDER_LITTLE_ENDIAN__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
#error "DetachedSpawn knows the system-call convention and the kernel's sigaction layout of x86-64 and AArch64 only"
#endif

// The children's own functions: no stack-protector check either, whose
// failure path calls into the C library.
#if defined(__has_attribute) && __has_attribute(no_stack_protector)
#define SWIVELO_CHILD_CODE __attribute__((no_stack_protector))
#else
#define SWIVELO_CHILD_CODE __attribute__((optimize("no-stack-protector")))
#endif

namespace hx {

namespace {

constexpr int kFirstDescriptor = DetachedSpawn::FIRST_DESCRIPTOR;
constexpr std::size_t kStackBytes = 64 * 1024;
constexpr int kLastSignal = 64;
// The kernel's signal set: 64 signals, one bit each.
constexpr long kKernelSigsetBytes = 8;
// The most descriptors a process can have (the kernel's nr_open default):
// the one-by-one close never goes past it, whatever RLIMIT_NOFILE says.
constexpr rlim_t kMostDescriptors = 1 << 20;

// The kernel's own sigaction, as x86-64 and AArch64 both lay it out (both
// have sa_restorer): the C library's differs.
struct KernelSigaction
{
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};
static_assert(sizeof(KernelSigaction) == 32 && sizeof(unsigned long) == kKernelSigsetBytes,
              "the kernel's sigaction layout on a 64-bit architecture");

// One entry of getdents64.
struct KernelDirent
{
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// A system call made by hand: the result, or minus the error. Unlike the C
// library's syscall(), it writes no errno.
inline __attribute__((always_inline)) long kernel(long number, long a = 0, long b = 0, long c = 0, long d = 0,
                                                  long e = 0)
{
#if defined(__x86_64__)
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
                     : "rcx", "r11", "memory");
    return result;
#else
    register long x8 __asm__("x8") = number;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    register long x4 __asm__("x4") = e;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4) : "memory");
    return x0;
#endif
}

template <typename T>
inline __attribute__((always_inline)) long word(T* pointer)
{
    return reinterpret_cast<long>(pointer);
}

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
    // Where the one-by-one close stops: the caller's RLIMIT_NOFILE.
    long descriptorLimit;
    char* programStack;
    // Written by the children (they share this memory).
    pid_t programPid;
    int programPidFd;
    int execError;
    int error;
};

// Reaps a child that has ended or is about to, in a child: through its pidfd,
// or by its id where the kernel refuses that (it is this process's child and
// not reaped, so the id is still its own).
inline __attribute__((always_inline)) void reapInChild(int pidFd, pid_t pid)
{
    if (pidFd >= 0) {
        siginfo_t info;
        long result;
        do {
            result = kernel(SYS_waitid, ChildReaper::PIDFD_ID_TYPE, pidFd, word(&info), WEXITED | __WALL, 0);
        } while (result == -EINTR);
        if (result == 0 || result == -ECHILD) {
            return;
        }
    }
    while (kernel(SYS_wait4, pid, 0, __WALL, 0) == -EINTR) {}
}

// The descriptor's number, when name is one; -1 otherwise ("." and "..").
inline __attribute__((always_inline)) long descriptorNamed(char const* name)
{
    long number = 0;
    int digits = 0;
    for (; name[digits] != '\0'; ++digits) {
        if (name[digits] < '0' || name[digits] > '9' || digits >= 10) {
            return -1;
        }
        number = number * 10 + (name[digits] - '0');
    }
    return digits > 0 ? number : -1;
}

// Closes every descriptor from first on, in the program's own table.
SWIVELO_CHILD_CODE void closeFrom(Launch const* launch, int first)
{
    if (kernel(SYS_close_range, first, ~0U, 0) == 0) {
        return;
    }
    // Only those that are open, as /proc lists them: a few system calls
    // instead of one per possible number.
    long const directory = kernel(SYS_openat, AT_FDCWD, word("/proc/self/fd"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        alignas(8) char entries[2048];
        long listed;
        while ((listed = kernel(SYS_getdents64, directory, word(entries), sizeof entries)) > 0) {
            for (long at = 0; at < listed;) {
                KernelDirent const* const entry = reinterpret_cast<KernelDirent const*>(entries + at);
                long const fd = descriptorNamed(entry->name);
                if (fd >= first && fd != directory) {
                    kernel(SYS_close, fd);
                }
                at += entry->length;
            }
        }
        kernel(SYS_close, directory);
        if (listed == 0) {
            return;
        }
    }
    for (long fd = first; fd < launch->descriptorLimit; ++fd) {
        kernel(SYS_close, fd);
    }
}

// Puts /dev/null on each standard stream's number that the program would
// find closed: closed or close-on-exec in its table, a copy of the caller's
// at the clone (where the intermediate's pidfd may be one). What it opens
// first (its display connection, its sockets) then never takes one and
// receives its own output and its libraries' warnings. 0, or minus the
// error.
SWIVELO_CHILD_CODE long openClosedStandardStreams()
{
    long devNull = -1;
    for (int fd = 0; fd < kFirstDescriptor; ++fd) {
        long const flags = kernel(SYS_fcntl, fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            continue;
        }
        if (devNull < 0) {
            // Kept across the exec. Should it land above 2, the moves and
            // the close that follow take it out of the program's table.
            devNull = kernel(SYS_openat, AT_FDCWD, word("/dev/null"), O_RDWR);
            if (devNull < 0) {
                return devNull;
            }
        }
        if (devNull != fd) {
            long const result = kernel(SYS_dup3, devNull, fd, 0);
            if (result < 0) {
                return result;
            }
        }
    }
    return 0;
}

// The program's process, on its own stack in the shared memory, with the
// intermediate process suspended until it executes or ends.
SWIVELO_CHILD_CODE int programMain(void* argument)
{
    Launch* const launch = static_cast<Launch*>(argument);
    // Every handler back to its default before anything is unblocked: a
    // host's handler must never run here, and an ignored signal would stay
    // ignored across the exec.
    KernelSigaction const defaultAction{SIG_DFL, 0, nullptr, 0};
    for (int signal = 1; signal <= kLastSignal; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) {
            kernel(SYS_rt_sigaction, signal, word(&defaultAction), 0, kKernelSigsetBytes);
        }
    }
    long const opened = openClosedStandardStreams();
    if (opened < 0) {
        launch->execError = static_cast<int>(-opened);
        kernel(SYS_exit, 127);
    }
    for (int i = 0; i < launch->count; ++i) {
        // dup3 without flags: the copies stay open across the exec.
        long const result = kernel(SYS_dup3, launch->sources[i], kFirstDescriptor + i, 0);
        if (result < 0) {
            launch->execError = static_cast<int>(-result);
            kernel(SYS_exit, 127);
        }
    }
    closeFrom(launch, kFirstDescriptor + launch->count);
    unsigned long const noSignals = 0;
    kernel(SYS_rt_sigprocmask, SIG_SETMASK, word(&noSignals), 0, kKernelSigsetBytes);
    long const result = kernel(SYS_execve, word(launch->path), word(launch->argv), word(launch->envp));
    launch->execError = static_cast<int>(-result);
    kernel(SYS_exit, 127);
    return 127;
}

// The intermediate process: shares the caller's memory and descriptor table,
// so the program's pidfd lands in the caller's table. It ends as soon as the
// program has executed, which reparents the program.
SWIVELO_CHILD_CODE int intermediateMain(void* argument)
{
    Launch* const launch = static_cast<Launch*>(argument);
    int pidFd = -1;
    pid_t const pid = launch->clone(programMain, launch->programStack + kStackBytes,
                                    CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, launch, &pidFd);
    if (pid < 0) {
        // The C library's clone stored it in the caller's errno.
        launch->error = errno;
        return 0;
    }
    if (pidFd >= 0 && pidFd < kFirstDescriptor) {
        // Off the standard streams' numbers (the host may have closed them)
        // before the caller ever sees it.
        long const moved = kernel(SYS_fcntl, pidFd, F_DUPFD_CLOEXEC, kFirstDescriptor);
        kernel(SYS_close, pidFd);
        pidFd = moved >= 0 ? static_cast<int>(moved) : -1;
        if (moved < 0 && launch->execError == 0) {
            // No handle on it: it is this process's own child, not reaped,
            // so its id is still its own to end it by.
            kernel(SYS_kill, pid, SIGKILL);
            launch->execError = static_cast<int>(-moved);
        }
    }
    launch->programPid = pid;
    launch->programPidFd = pidFd;
    if (launch->execError != 0) {
        // Ended before it ran anything: reaped here, not left to the system
        // (or to a host that is a child subreaper).
        reapInChild(pidFd, pid);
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
    rlimit limit{};
    launch.descriptorLimit = static_cast<long>(kMostDescriptors);
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < kMostDescriptors) {
        launch.descriptorLimit = static_cast<long>(limit.rlim_cur);
    }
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

        // Every signal, by the system call itself: the C library's own
        // sigfillset and pthread_sigmask leave its internal 32 and 33 open.
        unsigned long const all = ~0UL;
        unsigned long previous = 0;
        syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all, &previous, kKernelSigsetBytes);
        int intermediatePidFd = -1;
        // Exit signal 0: the host's own child handling never sees it.
        pid_t const intermediate =
            launch.clone(intermediateMain, intermediateStack + kStackBytes,
                         CLONE_VM | CLONE_VFORK | CLONE_FILES | CLONE_PIDFD, &launch, &intermediatePidFd);
        int const cloneError = errno;
        syscall(SYS_rt_sigprocmask, SIG_SETMASK, &previous, nullptr, kKernelSigsetBytes);

        if (intermediate < 0) {
            result.error = cloneError;
        } else {
            intermediatePidFd = HighDescriptor::moveUp(intermediatePidFd);
            // It has ended already (the vfork semantics held this thread
            // until then). Where the kernel refuses a pidfd, by its id: it
            // sends no SIGCHLD, so no ordinary wait for any child took it.
            ChildReaper::reap(intermediatePidFd, intermediate, true);
            if (intermediatePidFd >= 0) {
                close(intermediatePidFd);
            }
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
