#include "support/hosts/EditorScenario.h"

#include "platform/vst/AEffect.h"
#include "platform/vst/ERect.h"
#include "support/VstModule.h"
#include "support/hosts/AudioThread.h"
#include "support/hosts/CheckLog.h"
#include "support/hosts/HostLoop.h"
#include "support/hosts/HostOptions.h"
#include "support/hosts/HostedEffect.h"
#include "support/hosts/ProcessTable.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hxtest {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 499;
constexpr int kHeight = 669;
constexpr int kPrograms = 16;
constexpr int kLfoTypeId = 4;
constexpr int kSpeedId = 5;
// The host value of the LFO type "Fixed" (two entries: index 1 is 0.5 and
// above), under which the speed knob shows.
constexpr float kFixedLfoType = 1.0f;

ScreenProbe::Rect const kEditor = {0, 0, kWidth, kHeight};
// The speed knob (VstPluginGui: at 365, 328, one frame 33 high and wide).
ScreenProbe::Rect const kKnob = {365, 328, 33, 33};
int const kKnobX = kKnob.x + kKnob.width / 2;
int const kKnobY = kKnob.y + kKnob.height / 2;
// Regions a waveform drag must leave alone or change: the waveform buttons,
// the two menus beside the knob, the information line; a point in the middle
// of the waveform view.
ScreenProbe::Rect const kButtons = {314, 28, 54, 150};
ScreenProbe::Rect const kMenus = {340, 307, 24, 40};
ScreenProbe::Rect const kInfoLine = {320, 479, 140, 80};
int const kWaveX = 156;
int const kWaveY = 329;

// A painted editor shows many colours (its artwork); the host's own window
// shows one, an unpainted toolkit window one or two.
constexpr int kPaintedColours = 100;

// Bounds, far above what a run takes, for what may not come at all. An open
// may start the editor process (the toolkit, the GL stack: slow under the
// sanitizers on a loaded machine).
constexpr int kPaintMilliseconds = 30000;
// A reaction to a click, a drag, automation or a program change.
constexpr int kReactionMilliseconds = 3000;
constexpr int kWindowShownMilliseconds = 5000;
// The editor process checks the shared values every 15 ms and repaints at
// the display's rate: a program change shows within a few frames. The bound
// is far above that, so a loaded machine does not fail the check; the time
// it took is printed.
constexpr int kProgramRepaintMilliseconds = 2000;
constexpr int kCycles = 20;

// The "Visible Wave" menu (VstPluginGui: at 340, 220, one frame 86 wide and
// 14 high): a click on it pops its list up below it.
int const kMenuX = 340 + 86 / 2;
int const kMenuY = 220 + 14 / 2;
// The effect waits at most 500 ms for the editor to leave the host's window,
// once for effEditClose and effClose together (the second finds the editor
// gone). Stopping the processing thread and tearing the effect down take
// milliseconds; the rest of the margin is a loaded machine's.
constexpr int kCloseBoundMilliseconds = 500;
constexpr int kCloseReturnMilliseconds = kCloseBoundMilliseconds + 250;
// A forked child that ends by itself does so within milliseconds.
constexpr int kChildMilliseconds = 5000;
// Signals to the idling thread: one every 100 us, for 3 s.
constexpr long kSignalPeriodNanoseconds = 100000;
constexpr int kStormMilliseconds = 3000;
// Far fewer than 3 s at one every 100 us sends, even on a loaded machine
// whose sleeps last a millisecond: enough to tell the signals came.
constexpr long kFewestSignals = 1000;
// Editors opened at once while another closes.
constexpr int kAttaching = 16;
// A processReplacing call takes well under a millisecond here; the fault
// held it for the effect's whole close bound (500 ms).
constexpr long kClosingCallMicroseconds = 100000;

long millisecondsSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::string percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100.0);
    return text;
}

std::string directoryOf(std::string const& path)
{
    char resolved[PATH_MAX];
    std::string const real = realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
    std::size_t const slash = real.rfind('/');
    return slash == std::string::npos ? std::string(".") : real.substr(0, slash);
}

char const* opcodeName(int32_t opcode)
{
    switch (opcode) {
    case hx::audioMasterBeginEdit:
        return "begin";
    case hx::audioMasterAutomate:
        return "automate";
    case hx::audioMasterEndEdit:
        return "end";
    default:
        return "other";
    }
}

bool isEdit(HostedEffect::Call const& call)
{
    return call.opcode == hx::audioMasterBeginEdit || call.opcode == hx::audioMasterAutomate ||
           call.opcode == hx::audioMasterEndEdit;
}

// A process the test found, held through a descriptor of its own, so that a
// signal can never reach a process that got its id after it ended.
int holdProcess(pid_t pid)
{
    return pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
}

bool signalHeld(int pidFd, int signal)
{
    return pidFd >= 0 && syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0) == 0;
}

// What a descriptor of the host is, for a note.
std::string describeDescriptor(int fd)
{
    char path[PATH_MAX];
    ssize_t const n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return std::to_string(fd) + " " + (n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "closed");
}

std::atomic<long> s_signalsTaken(0);
std::atomic<long> s_childSignals(0);

void takeSignal(int)
{
    s_signalsTaken.fetch_add(1, std::memory_order_relaxed);
}

void takeChildSignal(int)
{
    s_childSignals.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

EditorScenario::EditorScenario(HostLoop& loop, HostOptions const& options, CheckLog& log)
    : m_loop(loop)
    , m_options(options)
    , m_log(log)
    , m_mainThread(std::this_thread::get_id())
{
    m_loop.setIdle([this]() { idle(); });
}

EditorScenario::~EditorScenario()
{
    m_loop.setIdle(std::function<void()>());
    closeEverything();
}

bool EditorScenario::knows(std::string const& scenario)
{
    return scenario == "editor" || scenario == "two-instances" || scenario == "two-bundles" ||
           scenario == "exit-with-editor" || scenario == "open-close" || scenario == "comes-back" ||
           scenario == "signal-storm" || scenario == "close-with-menu" || scenario == "fork-exit" ||
           scenario == "close-while-attaching" || scenario == "closed-descriptors" || scenario == "close-in-time-query";
}

void EditorScenario::run()
{
    if (!m_log.check(m_probe.isConnected(), "the test connects to the display", "XOpenDisplay failed")) {
        return;
    }
    if (m_options.scenario == "editor") {
        runEditor();
    } else if (m_options.scenario == "two-instances") {
        runTwoInstances();
    } else if (m_options.scenario == "two-bundles") {
        runTwoBundles();
    } else if (m_options.scenario == "exit-with-editor") {
        runExitWithEditor();
    } else if (m_options.scenario == "open-close") {
        runOpenClose();
    } else if (m_options.scenario == "comes-back") {
        runComesBack();
    } else if (m_options.scenario == "signal-storm") {
        runSignalStorm();
    } else if (m_options.scenario == "close-with-menu") {
        runCloseWithMenu();
    } else if (m_options.scenario == "fork-exit") {
        runForkExit();
    } else if (m_options.scenario == "close-while-attaching") {
        runCloseWhileAttaching();
    } else if (m_options.scenario == "closed-descriptors") {
        runClosedDescriptors();
    } else if (m_options.scenario == "close-in-time-query") {
        runCloseInTimeQuery();
    }
    closeEverything();
    m_log.note("scenario " + m_options.scenario + " done");
}

// --- the host's idle and waiting ---------------------------------------------------------------

void EditorScenario::idle()
{
    for (auto const& instance : m_instances) {
        if (instance->editorOpen && instance->effect->effect() != nullptr) {
            instance->effect->dispatch(hx::effEditIdle);
            ++m_idles;
        }
    }
}

bool EditorScenario::waitUntil(std::function<bool()> const& condition, int milliseconds)
{
    Clock::time_point const start = Clock::now();
    while (!condition()) {
        if (millisecondsSince(start) >= milliseconds) {
            return condition();
        }
        m_loop.runFor(20);
    }
    return true;
}

ScreenProbe::Image EditorScenario::picture(Instance const& instance)
{
    return m_probe.read(instance.window, kEditor);
}

// Two pictures 150 ms apart that agree inside the rectangle: the editor has
// caught up with what it was told.
bool EditorScenario::waitStill(Instance const& instance, ScreenProbe::Rect const& rect, int milliseconds)
{
    ScreenProbe::Image last = picture(instance);
    return waitUntil(
        [&]() {
            m_loop.runFor(150);
            ScreenProbe::Image const now = picture(instance);
            bool const still = !now.empty() && now.changedShare(last, rect) == 0.0;
            last = now;
            return still;
        },
        milliseconds);
}

EditorScenario::Painted EditorScenario::paintedState(unsigned long window)
{
    Painted result;
    ScreenProbe::WindowState const host = m_probe.state(window);
    if (!host.exists) {
        result.how = "the host's window is gone";
        return result;
    }
    if (host.children.size() != 1) {
        result.how = std::to_string(host.children.size()) + " X windows inside the host's";
        return result;
    }
    ScreenProbe::WindowState const editor = m_probe.state(host.children.front());
    ScreenProbe::Image const image = m_probe.read(window, kEditor);
    int const colours = image.empty() ? 0 : image.distinctColours(kEditor);
    result.how = "its X window " + std::to_string(editor.width) + " x " + std::to_string(editor.height) +
                 (editor.viewable ? ", mapped" : ", not mapped") + ", " + std::to_string(colours) + " colours";
    result.painted =
        editor.width == kWidth && editor.height == kHeight && editor.viewable && colours >= kPaintedColours;
    return result;
}

EditorScenario::Painted EditorScenario::waitPaintedState(unsigned long window)
{
    Painted state;
    waitUntil(
        [&]() {
            state = paintedState(window);
            return state.painted;
        },
        kPaintMilliseconds);
    return state;
}

bool EditorScenario::waitPainted(Instance& instance, std::string const& when)
{
    Clock::time_point const start = Clock::now();
    Painted const state = waitPaintedState(instance.window);
    long const took = millisecondsSince(start);
    m_log.check(state.painted, when + ": the editor paints in the host's window at 499 x 669",
                "after " + std::to_string(took) + " ms: " + state.how);
    if (state.painted) {
        m_log.note(when + ": painted after " + std::to_string(took) + " ms (" + state.how + ")");
    }
    return state.painted;
}

// --- effects and windows -----------------------------------------------------------------------

VstModule* EditorScenario::loadModule(std::string const& path, std::string const& check)
{
    m_modules.emplace_back(new VstModule(path, m_loop.moduleFlags()));
    VstModule* const module = m_modules.back().get();
    return m_log.check(module->isLoaded(), check, path + ": " + module->error()) ? module : nullptr;
}

EditorScenario::Instance* EditorScenario::makeInstance(VstModule const& module, std::string const& label,
                                                       int windowIndex)
{
    std::unique_ptr<Instance> instance(new Instance);
    instance->label = label;
    instance->windowIndex = windowIndex;
    instance->effect.reset(new HostedEffect(module));
    if (!m_log.check(instance->effect->effect() != nullptr, label + ": the entry returns an effect")) {
        return nullptr;
    }
    instance->effect->start();
    m_instances.push_back(std::move(instance));
    return m_instances.back().get();
}

void EditorScenario::startProcessing(Instance& instance)
{
    instance.audio.reset(new AudioThread(*instance.effect));
}

bool EditorScenario::makeWindow(Instance& instance, std::string const& when)
{
    instance.window = m_loop.openWindow(instance.windowIndex, kWidth, kHeight);
    bool const shown = instance.window != 0 && waitUntil(
                                                   [&]() {
                                                       ScreenProbe::WindowState const s =
                                                           m_probe.state(instance.window);
                                                       return s.exists && s.viewable;
                                                   },
                                                   kWindowShownMilliseconds);
    if (!shown) {
        m_log.check(false, when + ": the host's window shows",
                    instance.window == 0 ? "the host made no window" : "not mapped");
    }
    return shown;
}

// effEditOpen on the instance's window; what the effect answered.
intptr_t EditorScenario::sendEditOpen(Instance& instance)
{
    intptr_t const opened =
        instance.effect->dispatch(hx::effEditOpen, 0, reinterpret_cast<intptr_t>(m_loop.editorDisplay()),
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(instance.window)));
    // A host idles an editor it asked to open, whatever the answer.
    instance.editorOpen = true;
    return opened;
}

bool EditorScenario::openEditor(Instance& instance, std::string const& when)
{
    if (instance.window == 0 && !makeWindow(instance, when)) {
        return false;
    }
    intptr_t const opened = sendEditOpen(instance);
    m_log.check(opened == 1, when + ": effEditOpen answers 1", std::to_string(opened));
    return waitPainted(instance, when);
}

void EditorScenario::closeEditor(Instance& instance)
{
    instance.effect->dispatch(hx::effEditClose);
    instance.editorOpen = false;
}

void EditorScenario::destroyWindow(Instance& instance)
{
    m_loop.closeWindow(instance.window);
    instance.window = 0;
}

// effEditClose (the time it took noted under `what`), the host's window
// destroyed if it is still there, and the editor opened in a new one.
bool EditorScenario::reopenEditor(Instance& instance, std::string const& what, std::string const& when)
{
    Clock::time_point const start = Clock::now();
    closeEditor(instance);
    m_log.note(what + ": effEditClose took " + std::to_string(millisecondsSince(start)) + " ms");
    if (instance.window != 0) {
        destroyWindow(instance);
    }
    return openEditor(instance, when);
}

// effEditClose, then the host's window: the editor must have left the window
// by the time effEditClose returns, as the host destroys it right after.
bool EditorScenario::closeEditorAndWindow(Instance& instance, std::string const& when)
{
    Clock::time_point const start = Clock::now();
    closeEditor(instance);
    long const took = millisecondsSince(start);
    ScreenProbe::WindowState const left = m_probe.state(instance.window);
    bool const empty = left.exists && left.children.empty();
    std::string why = std::to_string(left.children.size()) + " X windows still inside when effEditClose returned (" +
                      std::to_string(took) + " ms)";
    if (!empty && left.exists) {
        bool const later = waitUntil([&]() { return m_probe.state(instance.window).children.empty(); }, 1000);
        why += later ? "; empty a moment later" : "; still there 1 s later";
    }
    bool const passed = m_log.check(empty, when + ": effEditClose leaves the host's window empty", why);
    destroyWindow(instance);
    return passed;
}

// As a host closes an effect: processing stops, then suspend and effClose.
void EditorScenario::closeEffect(Instance& instance)
{
    if (instance.audio) {
        instance.audio->stop();
        instance.audio.reset();
    }
    instance.editorOpen = false;
    instance.effect->close();
}

void EditorScenario::closeEverything()
{
    for (auto const& instance : m_instances) {
        if (instance->effect->effect() != nullptr) {
            if (instance->editorOpen) {
                closeEditor(*instance);
            }
            closeEffect(*instance);
        }
        if (instance->window != 0) {
            destroyWindow(*instance);
        }
    }
    m_instances.clear();
}

void EditorScenario::checkNoChildLeft(std::string const& check)
{
    std::vector<ProcessTable::Process> const right = ProcessTable::childrenOf(getpid());
    std::string why = "right after: " + ProcessTable::describe(right);
    if (!right.empty()) {
        Clock::time_point const start = Clock::now();
        bool const gone = waitUntil([]() { return ProcessTable::childrenOf(getpid()).empty(); }, 2000);
        why += gone ? "; gone after " + std::to_string(millisecondsSince(start)) + " ms"
                    : "; 2 s later: " + ProcessTable::describe(ProcessTable::childrenOf(getpid()));
    }
    m_log.check(right.empty(), check, why);
}

// --- steps -------------------------------------------------------------------------------------

// The module loaded, an effect opened, resumed and one block processed, as a
// host scans and then uses a plug-in, all without an editor: nothing of a
// toolkit may come into the host's process, and no thread.
EditorScenario::Instance* EditorScenario::loadQuietly()
{
    std::set<std::string> const mappedBefore = ProcessTable::mappedFiles();
    int const threadsBefore = ProcessTable::threadCount();
    VstModule* const module = loadModule(m_options.module, "the module loads");
    if (module == nullptr) {
        return nullptr;
    }
    Instance* const instance = makeInstance(*module, "the module", 0);
    if (instance == nullptr) {
        return nullptr;
    }
    bool const finite = instance->effect->processBlock();
    std::vector<std::string> const mapped =
        ProcessTable::newToolkitLibraries(mappedBefore, ProcessTable::mappedFiles());
    int const threadsAfter = ProcessTable::threadCount();
    std::string const when = "loaded, opened, resumed and one block processed without an editor";
    m_log.check(finite, when + ": the output is finite");
    m_log.check(mapped.empty(), when + ": no toolkit library mapped", ProcessTable::join(mapped));
    m_log.check(threadsAfter == threadsBefore, when + ": no thread started",
                std::to_string(threadsBefore) + " threads before the load, " + std::to_string(threadsAfter) + " after");
    startProcessing(*instance);
    return instance;
}

bool EditorScenario::firstOpen(Instance& instance)
{
    hx::ERect* rect = nullptr;
    intptr_t const answered = instance.effect->dispatch(hx::effEditGetRect, 0, 0, &rect);
    bool const sized =
        answered == 1 && rect != nullptr && rect->right - rect->left == kWidth && rect->bottom - rect->top == kHeight;
    m_log.check(sized, "the editor's rectangle is 499 x 669",
                rect == nullptr
                    ? "no rectangle"
                    : std::to_string(rect->right - rect->left) + " x " + std::to_string(rect->bottom - rect->top));
    if (!makeWindow(instance, "first open")) {
        return false;
    }
    std::set<std::string> const mappedBefore = ProcessTable::mappedFiles();
    int const threadsBefore = ProcessTable::threadCount();
    intptr_t const opened = sendEditOpen(instance);
    m_log.check(opened == 1, "first open: effEditOpen answers 1", std::to_string(opened));
    // The first idles straight after the open, before the host's loop runs
    // again (which may start threads of the host's own toolkit).
    for (int i = 0; i < 5; ++i) {
        idle();
    }
    int const threadsAfter = ProcessTable::threadCount();
    bool const painted = waitPainted(instance, "first open");
    std::vector<std::string> const mapped =
        ProcessTable::newToolkitLibraries(mappedBefore, ProcessTable::mappedFiles());
    m_log.check(mapped.empty() && threadsAfter == threadsBefore,
                "first open: no toolkit library mapped and no thread started in the host",
                "mapped: " + ProcessTable::join(mapped) + "; " + std::to_string(threadsBefore) +
                    " threads before the open, " + std::to_string(threadsAfter) + " after");
    std::vector<ProcessTable::Process> const children = ProcessTable::childrenOf(getpid());
    std::vector<ProcessTable::Process> const editors = ProcessTable::editorsOf(getpid());
    m_log.check(editors.size() == 1 && children.empty(),
                "first open: the editor runs in one process of its own, not a child of the host",
                "editors: " + ProcessTable::describe(editors) + "; children: " + ProcessTable::describe(children));
    return painted;
}

bool EditorScenario::clickPastAbout(Instance& instance, std::string const& prefix)
{
    ScreenProbe::Image const before = picture(instance);
    m_probe.click(instance.window, kWidth / 2, kHeight / 2);
    double share = 0.0;
    bool const changed = waitUntil(
        [&]() {
            share = picture(instance).changedShare(before, kEditor);
            return share > 0.05;
        },
        kReactionMilliseconds);
    m_probe.park();
    m_log.check(changed, prefix + "a click past the about screen changes the editor",
                percent(share) + " of the editor changed");
    waitStill(instance, kEditor, kReactionMilliseconds);
    return changed;
}

// The speed knob shows with the LFO type "Fixed"; a press on it and the
// pointer moved up turn it up. The editor process sends the gesture to the
// effect, which hands it to the host from the host's idle: begin, automate
// (one or more), end, all on the host's main thread.
bool EditorScenario::dragKnob(Instance& instance, std::string const& prefix)
{
    HostedEffect& effect = *instance.effect;
    effect.setParameter(kLfoTypeId, kFixedLfoType);
    float const start = 0.3f;
    effect.setParameter(kSpeedId, start);
    m_loop.runFor(200);
    waitStill(instance, kEditor, kReactionMilliseconds);
    effect.clearCalls();

    m_probe.moveTo(instance.window, kKnobX, kKnobY);
    m_loop.runFor(100);
    m_probe.press();
    m_loop.runFor(100);
    for (int i = 0; i < 10; ++i) {
        m_probe.moveBy(0, -4);
        m_loop.runFor(40);
    }
    m_probe.release();
    auto ended = [&effect]() {
        for (HostedEffect::Call const& call : effect.calls()) {
            if (call.opcode == hx::audioMasterEndEdit && call.index == kSpeedId) {
                return true;
            }
        }
        return false;
    };
    waitUntil(ended, kReactionMilliseconds);
    m_loop.runFor(100);
    m_probe.park();

    std::vector<HostedEffect::Call> edits;
    std::string seen;
    for (HostedEffect::Call const& call : effect.calls()) {
        if (isEdit(call)) {
            edits.push_back(call);
            if (seen.size() < 400) {
                seen += std::string(seen.empty() ? "" : ", ") + opcodeName(call.opcode) + "(" +
                        std::to_string(call.index) +
                        (call.opcode == hx::audioMasterAutomate ? ", " + std::to_string(call.opt) : "") + ")";
            }
        }
    }
    int automated = 0;
    bool ordered = edits.size() >= 3 && edits.front().opcode == hx::audioMasterBeginEdit &&
                   edits.back().opcode == hx::audioMasterEndEdit;
    float last = -1.0f;
    int elsewhere = 0;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        ordered = ordered && edits[i].index == kSpeedId;
        if (edits[i].opcode == hx::audioMasterAutomate) {
            ++automated;
            last = edits[i].opt;
        } else if (i != 0 && i + 1 != edits.size()) {
            ordered = false;
        }
        elsewhere += edits[i].thread != m_mainThread ? 1 : 0;
    }
    bool const passed =
        m_log.check(ordered && automated >= 1,
                    prefix + "a knob drag reaches the host as begin, automate and end edits of the speed",
                    "edits: " + (seen.empty() ? std::string("none") : seen));
    m_log.check(!edits.empty() && elsewhere == 0, prefix + "the knob's edits reach the host on its main thread",
                std::to_string(elsewhere) + " of " + std::to_string(edits.size()) + " on another thread");
    float const read = effect.getParameter(kSpeedId);
    m_log.check(automated >= 1 && read == last && last > start, prefix + "the host reads the speed the knob sent last",
                "read " + std::to_string(read) + ", last automated " + std::to_string(last) + ", from " +
                    std::to_string(start));
    return passed;
}

// Host automation from the processing thread: the knob follows; and what
// came from the host is not sent back to it as an edit.
bool EditorScenario::automate(Instance& instance)
{
    waitStill(instance, kEditor, kReactionMilliseconds);
    ScreenProbe::Image const before = picture(instance);
    float const target = instance.effect->getParameter(kSpeedId) < 0.5f ? 1.0f : 0.0f;
    instance.effect->clearCalls();
    instance.audio->automate(kSpeedId, target);
    double share = 0.0;
    bool const moved = waitUntil(
        [&]() {
            share = picture(instance).changedShare(before, kKnob);
            return share > 0.05;
        },
        kReactionMilliseconds);
    m_log.check(moved, "host automation of the speed moves the knob",
                percent(share) + " of the knob changed; the host reads " +
                    std::to_string(instance.effect->getParameter(kSpeedId)) + ", automated " + std::to_string(target));
    m_loop.runFor(300);
    int echoed = 0;
    for (HostedEffect::Call const& call : instance.effect->calls()) {
        echoed += isEdit(call) ? 1 : 0;
    }
    m_log.check(echoed == 0, "host automation is not sent back to the host as edits",
                std::to_string(echoed) + " edit calls");
    return moved;
}

// A program whose LFO type differs from the one shown: the change swaps the
// speed knob and the loop length menu, besides what else differs, so the
// editor must repaint.
bool EditorScenario::changeProgram(Instance& instance, std::string const& check, Instance* untouched)
{
    HostedEffect& effect = *instance.effect;
    int const original = static_cast<int>(effect.dispatch(hx::effGetProgram));
    int const target = (original + 1) % kPrograms;
    effect.dispatch(hx::effSetProgram, 0, target);
    float const targetType = effect.getParameter(kLfoTypeId);
    effect.dispatch(hx::effSetProgram, 0, original);
    effect.setParameter(kLfoTypeId, targetType >= 0.5f ? 0.0f : kFixedLfoType);
    m_loop.runFor(200);
    waitStill(instance, kEditor, kReactionMilliseconds);
    if (untouched != nullptr) {
        waitStill(*untouched, kEditor, kReactionMilliseconds);
    }
    ScreenProbe::Image const before = picture(instance);
    ScreenProbe::Image const otherBefore = untouched != nullptr ? picture(*untouched) : ScreenProbe::Image();

    Clock::time_point const start = Clock::now();
    effect.dispatch(hx::effSetProgram, 0, target);
    double share = 0.0;
    bool const changed = waitUntil(
        [&]() {
            share = picture(instance).changedShare(before, kEditor);
            return share > 0.002;
        },
        kProgramRepaintMilliseconds);
    long const took = millisecondsSince(start);
    bool const passed =
        m_log.check(changed, check,
                    percent(share) + " of the editor changed in " + std::to_string(took) + " ms (program " +
                        std::to_string(original) + " to " + std::to_string(target) + ")");
    if (changed) {
        m_log.note(check + ": after " + std::to_string(took) + " ms");
    }
    if (untouched != nullptr) {
        m_loop.runFor(500);
        double const other = picture(*untouched).changedShare(otherBefore, kEditor);
        m_log.check(other == 0.0, untouched->label + " stays as it was when " + instance.label + " changes program",
                    percent(other) + " of " + untouched->label + "'s editor changed");
    }
    waitStill(instance, kEditor, kReactionMilliseconds);
    return passed;
}

// A press in the waveform view adds a point and drags it for a while; the
// waveform buttons and the menus keep showing, and the information line
// shows the drag's read-out.
void EditorScenario::dragWaveform(Instance& instance, int milliseconds)
{
    waitStill(instance, kEditor, kReactionMilliseconds);
    ScreenProbe::Image const before = picture(instance);
    m_probe.moveTo(instance.window, kWaveX, kWaveY);
    m_loop.runFor(100);
    m_probe.press();
    Clock::time_point const start = Clock::now();
    std::vector<ScreenProbe::Image> samples;
    for (int step = 0; millisecondsSince(start) < milliseconds; ++step) {
        // Up and down across the view, a few pixels a tick, as a hand moves.
        int const phase = step % 80;
        int const dy = phase < 40 ? phase * 3 - 60 : (80 - phase) * 3 - 60;
        m_probe.moveTo(instance.window, kWaveX + 10, kWaveY + dy);
        m_loop.runFor(20);
        long const elapsed = millisecondsSince(start);
        if ((samples.empty() && elapsed >= 400) || (samples.size() == 1 && elapsed >= milliseconds - 200)) {
            samples.push_back(picture(instance));
        }
    }
    m_probe.release();
    m_probe.park();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        char when[64];
        std::snprintf(when, sizeof when, "%.1f s into a drag", i == 0 ? 0.4 : milliseconds / 1000.0);
        double const buttons = samples[i].changedShare(before, kButtons);
        double const menus = samples[i].changedShare(before, kMenus);
        double const info = samples[i].changedShare(before, kInfoLine);
        m_log.check(buttons < 0.1 && menus < 0.1, std::string(when) + ": the waveform buttons and menus still show",
                    "buttons " + percent(buttons) + ", menus " + percent(menus) + " changed");
        m_log.check(info > 0.01, std::string(when) + ": the information line shows the read-out",
                    percent(info) + " of it changed");
    }
    m_log.check(samples.size() == 2, "the drag was pictured twice", std::to_string(samples.size()) + " pictures");
    m_loop.runFor(300);
}

// The editor process ends under the host (a crash) with every editor of the
// host in it: the host goes on processing and idling, and the next close and
// open of each start one new editor process, each editor looking as the old
// one was left.
bool EditorScenario::killEditor(std::vector<Instance*> const& instances)
{
    std::vector<ProcessTable::Process> const editors = ProcessTable::editorsOf(getpid());
    if (!m_log.check(editors.size() == 1, "a killed editor: there is one editor process to kill",
                     ProcessTable::describe(editors))) {
        return false;
    }
    std::vector<ScreenProbe::Image> left;
    for (Instance* instance : instances) {
        waitStill(*instance, kEditor, kReactionMilliseconds);
        left.push_back(picture(*instance));
    }
    pid_t const killed = editors.front().pid;
    std::vector<long> blocks;
    for (Instance* instance : instances) {
        blocks.push_back(instance->audio->blocks());
    }
    long const idles = m_idles;
    kill(killed, SIGKILL);
    m_loop.runFor(1000);
    long const idled = m_idles - idles;
    // One instance's checks keep their plain names.
    auto named = [&instances](Instance const& instance) {
        return instances.size() > 1 ? instance.label + ": " : std::string();
    };
    for (std::size_t i = 0; i < instances.size(); ++i) {
        Instance& instance = *instances[i];
        long const processed = instance.audio->blocks() - blocks[i];
        // In 1 s: about 100 blocks of 10 ms and 30 idles; a tenth of either
        // shows the host was not held up.
        m_log.check(processed >= 10 && idled >= 3 && instance.audio->badBlocks() == 0,
                    named(instance) + "a killed editor: the host keeps processing and idling",
                    std::to_string(processed) + " blocks and " + std::to_string(idled) +
                        " idles in 1 s after the kill, " + std::to_string(instance.audio->badBlocks()) +
                        " blocks not finite");
    }

    bool painted = true;
    for (Instance* instance : instances) {
        painted =
            reopenEditor(*instance, named(*instance) + "a killed editor", named(*instance) + "reopened after a kill") &&
            painted;
    }
    std::vector<ProcessTable::Process> const now = ProcessTable::editorsOf(getpid());
    m_log.check(now.size() == 1 && now.front().pid != killed, "a killed editor: reopening starts a new editor process",
                "killed pid " + std::to_string(killed) + "; editors now: " + ProcessTable::describe(now));
    for (std::size_t i = 0; i < instances.size() && painted; ++i) {
        waitStill(*instances[i], kEditor, kReactionMilliseconds);
        double const share = picture(*instances[i]).changedShare(left[i], kEditor);
        m_log.check(share < 0.05, named(*instances[i]) + "a restarted editor looks as the killed one was left",
                    percent(share) + " of the editor differs");
    }
    return painted;
}

// The host destroys its window with the editor still in it (some hosts do),
// then closes the editor and opens it again in a new window.
bool EditorScenario::destroyWindowUnderEditor(Instance& instance)
{
    destroyWindow(instance);
    m_loop.runFor(300);
    return reopenEditor(instance, "window destroyed first", "in a new window after the host destroyed the open one");
}

void EditorScenario::closeWithEditorOpen(Instance& instance)
{
    closeEffect(instance);
    checkNoChildLeft("effClose with the editor open leaves no child process");
    destroyWindow(instance);
}

// --- scenarios ---------------------------------------------------------------------------------

EditorScenario::Instance* EditorScenario::startOne()
{
    VstModule* const module = loadModule(m_options.module, "the module loads");
    Instance* const instance = module != nullptr ? makeInstance(*module, "the module", 0) : nullptr;
    if (instance != nullptr) {
        startProcessing(*instance);
    }
    return instance;
}

bool EditorScenario::openTwo(VstModule* first, VstModule* second, Instance*& a, Instance*& b, bool& painted)
{
    a = first != nullptr ? makeInstance(*first, "A", 0) : nullptr;
    b = second != nullptr ? makeInstance(*second, "B", 1) : nullptr;
    if (a == nullptr || b == nullptr) {
        return false;
    }
    startProcessing(*a);
    startProcessing(*b);
    bool const paintedA = openEditor(*a, "A: first open");
    bool const paintedB = openEditor(*b, "B: first open");
    painted = paintedA && paintedB;
    return true;
}

bool EditorScenario::clickPastBoth(Instance& a, Instance& b, bool painted)
{
    if (!painted) {
        m_log.note("scenario stopped: not both editors painted");
        return false;
    }
    clickPastAbout(a, "A: ");
    clickPastAbout(b, "B: ");
    return true;
}

bool EditorScenario::showTwo(Instance*& a, Instance*& b)
{
    VstModule* const module = loadModule(m_options.module, "the module loads");
    bool both = false;
    return openTwo(module, module, a, b, both) && clickPastBoth(*a, *b, both);
}

pid_t EditorScenario::editorPid()
{
    std::vector<ProcessTable::Process> const editors = ProcessTable::editorsOf(getpid());
    return editors.size() == 1 ? editors.front().pid : -1;
}

void EditorScenario::showAgain(std::vector<Instance*> const& instances, std::string const& when)
{
    for (Instance* instance : instances) {
        Painted const state = paintedState(instance->window);
        if (!state.painted) {
            m_log.note(instance->label + ": not shown before " + when + " (" + state.how + "): opened again");
            reopenEditor(*instance, instance->label + ": before " + when,
                         instance->label + ": opened again before " + when);
        }
    }
}

std::vector<unsigned long> EditorScenario::openMenu(Instance& instance, std::string const& when)
{
    waitStill(instance, kEditor, kReactionMilliseconds);
    std::vector<unsigned long> const before = m_probe.shownTopLevels();
    m_probe.click(instance.window, kMenuX, kMenuY);
    std::vector<unsigned long> popped;
    waitUntil(
        [&]() {
            popped.clear();
            for (unsigned long const window : m_probe.shownTopLevels()) {
                if (std::find(before.begin(), before.end(), window) == before.end()) {
                    popped.push_back(window);
                }
            }
            return !popped.empty();
        },
        kReactionMilliseconds);
    m_log.check(!popped.empty(), when + ": a click on " + instance.label + "'s menu pops its list up",
                "no new window on the screen after " + std::to_string(kReactionMilliseconds) + " ms");
    // The pop-up's own loop runs in the editor process from now on.
    m_loop.runFor(200);
    return popped;
}

void EditorScenario::runEditor()
{
    Instance* const instance = loadQuietly();
    if (instance == nullptr || !firstOpen(*instance)) {
        m_log.note("scenario stopped: no editor to go on with");
        return;
    }
    clickPastAbout(*instance, "");
    dragKnob(*instance);
    automate(*instance);
    changeProgram(*instance, "a program change repaints the editor");
    if (m_options.dragMilliseconds > 0) {
        dragWaveform(*instance, m_options.dragMilliseconds);
    }
    // Each needs an editor to close with the effect; the effect is closed
    // with whatever is open, painted or not.
    if (killEditor({instance})) {
        destroyWindowUnderEditor(*instance);
    }
    closeWithEditorOpen(*instance);
}

void EditorScenario::runTwoInstances()
{
    VstModule* const module = loadModule(m_options.module, "the module loads");
    Instance* a = nullptr;
    Instance* b = nullptr;
    bool both = false;
    if (!openTwo(module, module, a, b, both)) {
        return;
    }
    std::vector<ProcessTable::Process> const editors = ProcessTable::editorsOf(getpid());
    m_log.check(editors.size() == 1, "two instances: one editor process for both", ProcessTable::describe(editors));
    if (!clickPastBoth(*a, *b, both)) {
        return;
    }
    changeProgram(*a, "A: a program change repaints A's editor", b);
    closeEditorAndWindow(*a, "A: first close");
    closeEditorAndWindow(*b, "B: first close");

    // A host makes a new window for every open and destroys it after the
    // close; the editor processes stay and come back at once.
    std::vector<std::string> unpainted;
    std::vector<std::string> refused;
    std::vector<std::string> leftInside;
    std::vector<std::string> newProcesses;
    std::vector<ProcessTable::Process> const kept = ProcessTable::editorsOf(getpid());
    auto pids = [](std::vector<ProcessTable::Process> const& processes) {
        std::set<pid_t> out;
        for (ProcessTable::Process const& p : processes) {
            out.insert(p.pid);
        }
        return out;
    };
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        for (Instance* instance : {a, b}) {
            std::string const when = instance->label + " cycle " + std::to_string(cycle);
            if (!makeWindow(*instance, when)) {
                unpainted.push_back(when + " (no host window)");
                continue;
            }
            intptr_t const opened = sendEditOpen(*instance);
            if (opened != 1) {
                refused.push_back(when + " (" + std::to_string(opened) + ")");
            }
        }
        for (Instance* instance : {a, b}) {
            std::string const when = instance->label + " cycle " + std::to_string(cycle);
            Painted state;
            if (instance->window != 0) {
                state = waitPaintedState(instance->window);
            }
            if (!state.painted) {
                unpainted.push_back(when + ": " + state.how);
            }
        }
        for (Instance* instance : {a, b}) {
            std::string const when = instance->label + " cycle " + std::to_string(cycle);
            closeEditor(*instance);
            ScreenProbe::WindowState const left = m_probe.state(instance->window);
            if (!left.exists || !left.children.empty()) {
                leftInside.push_back(when + ": " + std::to_string(left.children.size()) + " X windows");
            }
            destroyWindow(*instance);
        }
        std::vector<ProcessTable::Process> const now = ProcessTable::editorsOf(getpid());
        if (pids(now) != pids(kept)) {
            newProcesses.push_back("cycle " + std::to_string(cycle) + ": " + ProcessTable::describe(now));
        }
    }
    std::string const cycles = std::to_string(kCycles) + " open/close cycles of two instances";
    m_log.check(refused.empty(), cycles + ": every effEditOpen answers 1", ProcessTable::join(refused));
    m_log.check(unpainted.empty(), cycles + ": every open paints at 499 x 669", ProcessTable::join(unpainted));
    m_log.check(leftInside.empty(), cycles + ": every effEditClose leaves the host's window empty",
                ProcessTable::join(leftInside));
    m_log.check(newProcesses.empty(), cycles + ": the host keeps its one editor process",
                "first " + ProcessTable::describe(kept) + "; " + ProcessTable::join(newProcesses));

    // One failure takes both editors; both come back, as they were left.
    bool const open = openEditor(*a, "A: opened again") && openEditor(*b, "B: opened again");
    if (open && killEditor({a, b})) {
        // One instance goes while the other's editor is open: the other's
        // editor lives on in the same process.
        pid_t const before =
            ProcessTable::editorsOf(getpid()).empty() ? -1 : ProcessTable::editorsOf(getpid()).front().pid;
        closeEditorAndWindow(*a, "A: closed before its effect");
        closeEffect(*a);
        changeProgram(*b, "B: with A's effect closed, a program change repaints B's editor");
        std::vector<ProcessTable::Process> const after = ProcessTable::editorsOf(getpid());
        m_log.check(after.size() == 1 && after.front().pid == before, "B's editor stays in the same process",
                    "before " + std::to_string(before) + "; now " + ProcessTable::describe(after));
        closeWithEditorOpen(*b);
    } else {
        closeEffect(*a);
        closeEffect(*b);
    }
    checkNoChildLeft("closing both effects leaves no child process");
    bool const ended = waitUntil([]() { return ProcessTable::editorsOf(getpid()).empty(); }, 2000);
    m_log.check(ended, "the last instance closed leaves no editor process",
                ProcessTable::describe(ProcessTable::editorsOf(getpid())));
}

void EditorScenario::runTwoBundles()
{
    VstModule* const first = loadModule(m_options.module, "the first copy loads");
    VstModule* const second = loadModule(m_options.module2, "the second copy loads");
    Instance* a = nullptr;
    Instance* b = nullptr;
    bool both = false;
    if (!openTwo(first, second, a, b, both)) {
        return;
    }
    std::vector<ProcessTable::Process> const editors = ProcessTable::editorsOf(getpid());
    std::set<std::string> const expected = {directoryOf(m_options.module) + "/swivelo-editor",
                                            directoryOf(m_options.module2) + "/swivelo-editor"};
    std::set<std::string> found;
    for (ProcessTable::Process const& editor : editors) {
        found.insert(editor.exe);
    }
    m_log.check(editors.size() == 2 && found == expected, "each copy starts the editor of its own bundle",
                "editors: " + ProcessTable::describe(editors) + "; expected " +
                    ProcessTable::join(std::vector<std::string>(expected.begin(), expected.end())));
    if (!clickPastBoth(*a, *b, both)) {
        return;
    }
    closeEditorAndWindow(*a, "A: first close");
    changeProgram(*b, "B: with A's editor closed, a program change repaints B's editor");
    openEditor(*a, "A: reopened");
    closeEditorAndWindow(*a, "A: second close");
    closeEffect(*a);
    changeProgram(*b, "B: with A's effect closed, a program change repaints B's editor");
    closeEditorAndWindow(*b, "B: close");
    closeEffect(*b);
    checkNoChildLeft("closing both effects leaves no child process");
}

void EditorScenario::runExitWithEditor()
{
    Instance* const instance = startOne();
    if (instance == nullptr) {
        return;
    }
    openEditor(*instance, "first open");
    std::vector<ProcessTable::Process> const editors = ProcessTable::editorsOf(getpid());
    for (ProcessTable::Process const& editor : editors) {
        m_log.note("editor-pid " + std::to_string(editor.pid));
    }
    m_log.check(editors.size() == 1, "an editor process runs when the host ends", ProcessTable::describe(editors));
    m_log.note("host ends");
    std::fflush(stdout);
    std::fflush(stderr);
    // No effClose, no effEditClose, no destructors: the host is gone.
    _exit(0);
}

void EditorScenario::runOpenClose()
{
    Instance* const instance = startOne();
    if (instance == nullptr) {
        return;
    }
    if (!openEditor(*instance, "first open")) {
        return;
    }
    clickPastAbout(*instance, "");
    closeEditorAndWindow(*instance, "first close");
    for (int i = 1; i <= 3; ++i) {
        std::string const when = "reopening " + std::to_string(i);
        openEditor(*instance, when);
        closeEditorAndWindow(*instance, when);
    }
    closeEffect(*instance);
    checkNoChildLeft("effClose leaves no child process");
}

// A host that opens each editor once and from then on only idles it (it
// hides and shows its own window, and never asks for an open again): when
// the editor process dies, every editor comes back by itself in the window
// it was in, all in one new process.
void EditorScenario::runComesBack()
{
    VstModule* const module = loadModule(m_options.module, "the module loads");
    Instance* a = nullptr;
    Instance* b = nullptr;
    bool both = false;
    if (!openTwo(module, module, a, b, both)) {
        return;
    }
    if (!both) {
        m_log.note("scenario stopped: not both editors painted");
        return;
    }
    pid_t const killed = editorPid();
    if (!m_log.check(killed > 0, "comes back: there is one editor process to kill",
                     ProcessTable::describe(ProcessTable::editorsOf(getpid())))) {
        return;
    }
    kill(killed, SIGKILL);
    Clock::time_point const start = Clock::now();
    // The killed process's windows go with its connection to the display
    // before a new process can have started; a window painted once a new one
    // runs is the new one's.
    std::vector<ProcessTable::Process> editors;
    bool const replaced = waitUntil(
        [&]() {
            editors = ProcessTable::editorsOf(getpid());
            return editors.size() == 1 && editors.front().pid != killed;
        },
        kPaintMilliseconds);
    for (Instance* instance : {a, b}) {
        Painted const state = replaced ? waitPaintedState(instance->window) : paintedState(instance->window);
        m_log.check(state.painted,
                    instance->label + ": comes back: with the host only idling, the editor paints again in the "
                                      "same host window",
                    "after " + std::to_string(millisecondsSince(start)) + " ms: " + state.how +
                        "; editor processes: " + ProcessTable::describe(editors));
    }
    m_log.check(replaced, "comes back: one new editor process serves both",
                "killed pid " + std::to_string(killed) + "; after " + std::to_string(millisecondsSince(start)) +
                    " ms: " + ProcessTable::describe(ProcessTable::editorsOf(getpid())));
    if (replaced) {
        m_log.note("comes back: a new editor process after " + std::to_string(millisecondsSince(start)) + " ms");
    }
}

// A host whose idling thread takes a signal every 100 us (a host's own
// timer or child handling): any wait of the effect's may end with EINTR,
// which is never an editor's end.
void EditorScenario::runSignalStorm()
{
    Instance* a = nullptr;
    Instance* b = nullptr;
    if (!showTwo(a, b)) {
        return;
    }
    pid_t const before = editorPid();
    struct sigaction usr1 = {};
    usr1.sa_handler = &takeSignal;
    usr1.sa_flags = SA_RESTART;
    sigemptyset(&usr1.sa_mask);
    struct sigaction child = {};
    child.sa_handler = &takeChildSignal;
    child.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&child.sa_mask);
    struct sigaction usr1Before = {};
    struct sigaction childBefore = {};
    sigaction(SIGUSR1, &usr1, &usr1Before);
    sigaction(SIGCHLD, &child, &childBefore);
    s_signalsTaken.store(0);
    s_childSignals.store(0);

    std::atomic<bool> storming(true);
    pthread_t const idling = pthread_self();
    std::thread sender([&storming, idling]() {
        timespec const period = {0, kSignalPeriodNanoseconds};
        while (storming.load()) {
            pthread_kill(idling, SIGUSR1);
            nanosleep(&period, nullptr);
        }
    });
    Clock::time_point const start = Clock::now();
    std::set<pid_t> seen;
    auto look = [&seen]() {
        for (ProcessTable::Process const& editor : ProcessTable::editorsOf(getpid())) {
            seen.insert(editor.pid);
        }
    };
    look();
    // Idled from every turn of the host's loop, as some hosts do: a wait of
    // the effect's that a signal interrupts is met far more often than at
    // the timer's 30 Hz.
    long busyIdles = 0;
    for (Clock::time_point lastLook = Clock::now(); millisecondsSince(start) < kStormMilliseconds;) {
        idle();
        ++busyIdles;
        m_loop.runFor(1);
        if (millisecondsSince(lastLook) >= 100) {
            look();
            lastLook = Clock::now();
        }
    }
    look();
    std::vector<ProcessTable::Process> const after = ProcessTable::editorsOf(getpid());
    // Still under signals: the editors show what the host sets.
    changeProgram(*a, "under signals: A: a program change repaints A's editor", b);
    Painted const paintedA = paintedState(a->window);
    Painted const paintedB = paintedState(b->window);
    long const stormed = millisecondsSince(start);
    storming.store(false);
    sender.join();
    long const taken = s_signalsTaken.load();
    sigaction(SIGUSR1, &usr1Before, nullptr);
    sigaction(SIGCHLD, &childBefore, nullptr);

    m_log.check(taken >= kFewestSignals,
                "under signals: the idling thread took at least " + std::to_string(kFewestSignals) + " signals",
                std::to_string(taken) + " in " + std::to_string(stormed) + " ms");
    m_log.note("under signals: " + std::to_string(taken) + " signals in " + std::to_string(stormed) + " ms, " +
               std::to_string(busyIdles) + " idles from the host's loop besides its timer, " +
               std::to_string(s_childSignals.load()) + " SIGCHLD");
    std::string pids;
    for (pid_t const pid : seen) {
        pids += (pids.empty() ? "" : ", ") + std::to_string(pid);
    }
    m_log.check(before > 0 && seen == std::set<pid_t>{before} && after.size() == 1 && after.front().pid == before,
                "under signals: the editor process is the same one throughout",
                "before: pid " + std::to_string(before) + "; seen meanwhile: " + (pids.empty() ? "none" : pids) +
                    "; after " + std::to_string(kStormMilliseconds) + " ms: " + ProcessTable::describe(after));
    m_log.check(paintedA.painted, "A: under signals: the editor still paints", paintedA.how);
    m_log.check(paintedB.painted, "B: under signals: the editor still paints", paintedB.how);
}

// An editor closed while its pop-up menu is open (the editor process then
// runs the pop-up's own loop): the process and the other editor live on,
// and the other editor's edits still reach the host.
void EditorScenario::runCloseWithMenu()
{
    Instance* a = nullptr;
    Instance* b = nullptr;
    if (!showTwo(a, b)) {
        return;
    }
    struct Row
    {
        char const* when;
        bool editCloseFirst;
    };
    Row const rows[] = {
        {"effEditClose and effClose of A with its menu open", true},
        {"effClose alone of C with its menu open", false},
    };
    for (Row const& row : rows) {
        std::string const when = row.when;
        Instance* closing = a;
        if (!row.editCloseFirst) {
            closing = makeInstance(*m_modules.front(), "C", 0);
            if (closing == nullptr) {
                return;
            }
            startProcessing(*closing);
            if (!openEditor(*closing, "C: first open") || !clickPastAbout(*closing, "C: ")) {
                m_log.note("row stopped: C's editor did not show");
                continue;
            }
        }
        pid_t const before = editorPid();
        std::vector<unsigned long> const popped = openMenu(*closing, when);
        Clock::time_point const start = Clock::now();
        if (row.editCloseFirst) {
            closeEditor(*closing);
        }
        closeEffect(*closing);
        long const took = millisecondsSince(start);
        m_log.check(took < kCloseReturnMilliseconds, when + ": the close returns",
                    "after " + std::to_string(took) + " ms; the effect waits at most " +
                        std::to_string(kCloseBoundMilliseconds) + " ms");
        m_log.note(when + ": the close took " + std::to_string(took) + " ms");
        destroyWindow(*closing);
        if (!popped.empty()) {
            bool const gone = waitUntil(
                [&]() {
                    std::vector<unsigned long> const shown = m_probe.shownTopLevels();
                    for (unsigned long const window : popped) {
                        if (std::find(shown.begin(), shown.end(), window) != shown.end()) {
                            return false;
                        }
                    }
                    return true;
                },
                kReactionMilliseconds);
            m_log.check(gone, when + ": the menu's list goes with its editor",
                        "still on the screen " + std::to_string(kReactionMilliseconds) + " ms after the close");
        }
        // An editor process that fails on the close does so at once.
        m_loop.runFor(300);
        std::vector<ProcessTable::Process> const after = ProcessTable::editorsOf(getpid());
        m_log.check(before > 0 && after.size() == 1 && after.front().pid == before,
                    when + ": the editor process lives on",
                    "before: pid " + std::to_string(before) + "; now: " + ProcessTable::describe(after));
        Painted const state = paintedState(b->window);
        m_log.check(state.painted, when + ": B still paints", state.how);
        dragKnob(*b, when + ": B: ");
    }
}

// A host that forks (to run a helper) with editors open, and whose child
// ends with exit(), which runs the static teardown of everything loaded, the
// module's too; or whose child first idles an effect it inherited. What the
// child does is its own: the host's editor process and editors live on.
void EditorScenario::runForkExit()
{
    Instance* a = nullptr;
    Instance* b = nullptr;
    if (!showTwo(a, b)) {
        return;
    }
    struct Row
    {
        char const* when;
        bool idleFirst;
    };
    Row const rows[] = {
        {"a forked child that calls exit()", false},
        {"a forked child that idles A, then calls exit()", true},
    };
    for (Row const& row : rows) {
        std::string const when = row.when;
        showAgain({a, b}, when);
        pid_t const before = editorPid();
        // Nothing buffered is written twice.
        std::fflush(nullptr);
        pid_t const child = fork();
        if (child == 0) {
            if (row.idleFirst) {
                for (int i = 0; i < 5; ++i) {
                    a->effect->dispatch(hx::effEditIdle);
                    usleep(20000);
                }
            }
            // Not _exit: the static teardown of everything loaded runs.
            std::exit(0);
        }
        if (!m_log.check(child > 0, when + ": the host forks", std::strerror(errno))) {
            return;
        }
        int status = -1;
        bool const ended = waitUntil([&]() { return waitpid(child, &status, WNOHANG) == child; }, kChildMilliseconds);
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        m_log.check(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0,
                    when + ": the child ends by itself with status 0",
                    !ended                ? "still running after " + std::to_string(kChildMilliseconds) + " ms; killed"
                    : WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                          : "status " + std::to_string(WEXITSTATUS(status)));
        // Whatever the child's end did to the editor process shows at once.
        m_loop.runFor(500);
        std::vector<ProcessTable::Process> const after = ProcessTable::editorsOf(getpid());
        m_log.check(before > 0 && after.size() == 1 && after.front().pid == before,
                    when + ": the host's editor process is the same one",
                    "before: pid " + std::to_string(before) + "; now: " + ProcessTable::describe(after));
        for (Instance* instance : {a, b}) {
            Painted const state = paintedState(instance->window);
            m_log.check(state.painted, instance->label + ": after " + when + ": the editor still paints", state.how);
        }
        if (row.idleFirst) {
            dragKnob(*a, "A: after " + when + ": ");
        }
    }
}

// One editor closed right after 16 others were asked to open at once: the
// editor process is busy making them when the close comes, and the close
// must neither wait for them nor end the process.
void EditorScenario::runCloseWhileAttaching()
{
    VstModule* const module = loadModule(m_options.module, "the module loads");
    Instance* const first = module != nullptr ? makeInstance(*module, "first", 0) : nullptr;
    if (first == nullptr) {
        return;
    }
    startProcessing(*first);
    if (!openEditor(*first, "first: open")) {
        m_log.note("scenario stopped: the first editor did not show");
        return;
    }
    pid_t const before = editorPid();
    std::vector<Instance*> attaching;
    for (int i = 1; i <= kAttaching; ++i) {
        Instance* const instance = makeInstance(*module, "editor " + std::to_string(i), i);
        if (instance == nullptr || !makeWindow(*instance, instance->label)) {
            m_log.note("scenario stopped: no host window for " + std::to_string(i));
            return;
        }
        attaching.push_back(instance);
    }
    std::vector<std::string> refused;
    for (Instance* instance : attaching) {
        intptr_t const opened = sendEditOpen(*instance);
        if (opened != 1) {
            refused.push_back(instance->label + " (" + std::to_string(opened) + ")");
        }
    }
    Clock::time_point const start = Clock::now();
    closeEditorAndWindow(*first, "first: closed while 16 editors open");
    m_log.note("first: closed while 16 editors open: took " + std::to_string(millisecondsSince(start)) + " ms");

    std::string const all = std::to_string(kAttaching) + " editors opened at once";
    m_log.check(refused.empty(), all + ": every effEditOpen answers 1", ProcessTable::join(refused));
    // They share two places on the screen: each is read on top. One bound
    // for them all: a lost editor does not hold up the others' checks.
    Clock::time_point const deadline = Clock::now() + std::chrono::milliseconds(kPaintMilliseconds);
    std::vector<std::string> unpainted;
    for (Instance* instance : attaching) {
        m_probe.raise(instance->window);
        Painted state;
        long const left =
            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        waitUntil(
            [&]() {
                state = paintedState(instance->window);
                return state.painted;
            },
            static_cast<int>(std::max(0L, left)));
        if (!state.painted) {
            unpainted.push_back(instance->label + ": " + state.how);
        }
    }
    m_log.check(unpainted.empty(), all + ": every one paints", ProcessTable::join(unpainted));
    std::vector<ProcessTable::Process> const after = ProcessTable::editorsOf(getpid());
    m_log.check(before > 0 && after.size() == 1 && after.front().pid == before,
                all + ": no editor was ended: the same editor process serves them all",
                "before: pid " + std::to_string(before) + "; now: " + ProcessTable::describe(after));
}

// A host started with descriptors 0 to 2 closed (as a daemon or a service
// starts), which makes its effects first: what the effects open takes those
// numbers. A close that times out (the editor process stopped for longer
// than the close waits) must write nothing into them: afterwards every
// editor opens and looks as it was left.
void EditorScenario::runClosedDescriptors()
{
    // The log writes to a copy of the host's output above them.
    int const out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 10);
    if (!m_log.check(out >= 0 && m_log.writeTo(out), "the host's log keeps a copy of its output",
                     std::strerror(errno))) {
        return;
    }
    std::fflush(nullptr);
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    VstModule* const module = loadModule(m_options.module, "the module loads");
    Instance* const a = module != nullptr ? makeInstance(*module, "A", 0) : nullptr;
    Instance* const b = a != nullptr ? makeInstance(*module, "B", 1) : nullptr;
    Instance* const c = b != nullptr ? makeInstance(*module, "C", 0) : nullptr;
    if (c == nullptr) {
        return;
    }
    m_log.note("descriptors after making three effects: " + describeDescriptor(0) + ", " + describeDescriptor(1) +
               ", " + describeDescriptor(2));
    startProcessing(*a);
    startProcessing(*b);
    bool const paintedA = openEditor(*a, "A: first open");
    bool const paintedB = openEditor(*b, "B: first open");
    if (!paintedA || !paintedB) {
        m_log.note("scenario stopped: not both editors painted");
        return;
    }
    waitStill(*a, kEditor, kReactionMilliseconds);
    waitStill(*b, kEditor, kReactionMilliseconds);
    ScreenProbe::Image const leftA = picture(*a);
    ScreenProbe::Image const leftB = picture(*b);

    pid_t const editor = editorPid();
    int const held = holdProcess(editor);
    if (!m_log.check(held >= 0 && signalHeld(held, SIGSTOP), "closed descriptors: the editor process is stopped",
                     "editors: " + ProcessTable::describe(ProcessTable::editorsOf(getpid())))) {
        return;
    }
    Clock::time_point const start = Clock::now();
    closeEditor(*a);
    long const took = millisecondsSince(start);
    // Stopped for longer than the close waits, however long that was.
    m_loop.runFor(200);
    signalHeld(held, SIGCONT);
    close(held);
    m_log.note("closed descriptors: effEditClose of A with the editor process stopped took " + std::to_string(took) +
               " ms");
    destroyWindow(*a);

    struct Reopened
    {
        Instance* instance;
        ScreenProbe::Image const* left;
        bool painted;
    };
    Reopened const reopened[] = {
        {a, &leftA, openEditor(*a, "A: reopened after a close timed out")},
        {b, &leftB, reopenEditor(*b, "B: closed after A's close timed out", "B: reopened after A's close timed out")},
    };
    for (Reopened const& shown : reopened) {
        if (!shown.painted) {
            continue;
        }
        waitStill(*shown.instance, kEditor, kReactionMilliseconds);
        double const share = picture(*shown.instance).changedShare(*shown.left, kEditor);
        m_log.check(share < 0.05,
                    shown.instance->label + ": reopened after a close timed out: the editor looks as it was left",
                    percent(share) + " of the editor differs");
    }
    closeEditor(*a);
    destroyWindow(*a);
    openEditor(*c, "C: first open after A's close timed out");
}

// A host that closes an effect from inside its time query, on the
// processing thread within processReplacing (the effect then ends when the
// call returns): the call returns at once, whatever the editor process does,
// and the host goes on.
void EditorScenario::runCloseInTimeQuery()
{
    VstModule* const module = loadModule(m_options.module, "the module loads");
    Instance* const b = module != nullptr ? makeInstance(*module, "B", 1) : nullptr;
    if (b == nullptr) {
        return;
    }
    startProcessing(*b);
    if (!openEditor(*b, "B: first open")) {
        m_log.note("scenario stopped: B's editor did not show");
        return;
    }
    struct Row
    {
        char const* when;
        bool stopped;
    };
    Row const rows[] = {
        {"effClose in the time query, A's editor shown", false},
        {"effClose in the time query, the editor process stopped", true},
    };
    for (Row const& row : rows) {
        std::string const when = row.when;
        Instance* const a = makeInstance(*module, "A", 0);
        if (a == nullptr) {
            return;
        }
        startProcessing(*a);
        if (!openEditor(*a, when + ": A: open")) {
            m_log.note("row stopped: A's editor did not show");
            continue;
        }
        int const held = row.stopped ? holdProcess(editorPid()) : -1;
        if (row.stopped && !m_log.check(signalHeld(held, SIGSTOP), when + ": the editor process is stopped",
                                        ProcessTable::describe(ProcessTable::editorsOf(getpid())))) {
            continue;
        }
        // The host no longer idles the effect it is closing.
        a->editorOpen = false;
        a->effect->closeInNextTimeQuery();
        bool const closed = waitUntil([a]() { return a->effect->closedInTimeQuery(); }, kChildMilliseconds);
        if (held >= 0) {
            signalHeld(held, SIGCONT);
            close(held);
        }
        if (!m_log.check(closed, when + ": the processing thread comes back from processReplacing",
                         "still inside after " + std::to_string(kChildMilliseconds) + " ms")) {
            // Its processing thread can be neither stopped nor left: the
            // host cannot go on.
            std::fflush(nullptr);
            _exit(1);
        }
        long const took = a->effect->closingCallMicroseconds();
        m_log.check(took < kClosingCallMicroseconds, when + ": processReplacing returns within 100 ms",
                    "it took " + std::to_string(took / 1000) + " ms");
        m_log.note(when + ": processReplacing took " + std::to_string(took) + " us");
        long const blocks = a->audio->blocks();
        long const idles = m_idles;
        m_loop.runFor(500);
        long const processed = a->audio->blocks() - blocks;
        long const idled = m_idles - idles;
        // In 0.5 s: about 50 blocks and 15 idles.
        m_log.check(processed >= 5 && idled >= 3, when + ": the host goes on processing and idling",
                    std::to_string(processed) + " blocks and " + std::to_string(idled) + " idles in 0.5 s");
        a->audio->stop();
        destroyWindow(*a);
        Painted const state = waitPaintedState(b->window);
        m_log.check(state.painted, when + ": B's editor still paints", state.how);
    }
}

} // namespace hxtest
