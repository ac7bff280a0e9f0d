#pragma once

#include "support/hosts/ScreenProbe.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace hxtest {

class AudioThread;
class CheckLog;
class HostLoop;
class HostedEffect;
class VstModule;
struct HostOptions;

// The editor scenarios every test host runs, whatever its toolkit: the
// host's part (HostLoop) makes the windows and runs the loop; this drives
// the effects through their records only, as a host does, and looks at the
// result from outside: what the host's window shows (its X child, its
// pixels), which processes are the host's children, what the host's process
// has mapped and how many threads it runs. Each check prints one line
// (CheckLog).
//
// Scenarios (HostOptions::scenario):
//   editor            one effect: no toolkit or thread in the host, the
//                     editor painted in the host's window at its size, a
//                     click past the about screen, a knob drag reaching the
//                     host as edits on its main thread, host automation and
//                     a program change shown, the editor process killed and
//                     reopened, the host's window destroyed under the
//                     editor, effClose with the editor open
//   two-instances     two effects open at once, then 20 open/close cycles
//   two-bundles       two copies of the bundle in one process
//   exit-with-editor  opens the editor, prints "note editor-pid <pid>" and
//                     ends the process at once (_exit), editor still open
//   open-close        open, click, close and reopen (a lighter run, for a
//                     desktop with a window manager)
//
// The host doing what some hosts do to an editor process that serves all
// their editors (each with two editors open, A and B, unless said):
//   comes-back        the editor process killed while the host only idles,
//                     as a host that opens an editor once and then only hides
//                     and shows its own window: both editors come back by
//                     themselves in the same host windows
//   signal-storm      SIGUSR1 sent to the idling thread every 100 us for
//                     seconds: the editor process lives on and paints
//   close-with-menu   A closed (effEditClose and effClose, then effClose of
//                     another alone) with its pop-up menu open: the process
//                     and B live on, B takes edits
//   fork-exit         a forked child of the host that calls exit(), or idles
//                     A and then calls exit(): the host's editors live on
//   close-while-attaching  one editor closed while 16 others are opened at
//                     once: no editor lost
//   closed-descriptors  a host that closed descriptors 0 to 2 before making
//                     its effects; a close that times out, then every
//                     editor opened again paints as it was left
//   close-in-time-query  effClose from inside the time query, the editor
//                     shown or its process stopped: processReplacing returns
//                     at once
//
// Host main thread only: every call runs the host's loop while it waits.
class EditorScenario
{
public:
    EditorScenario(HostLoop& loop, HostOptions const& options, CheckLog& log);
    ~EditorScenario();
    EditorScenario(EditorScenario const&) = delete;
    EditorScenario& operator=(EditorScenario const&) = delete;

    static bool knows(std::string const& scenario);
    // Runs the scenario the options name; afterwards every effect is closed.
    void run();

private:
    // One effect, its processing thread and the host window its editor is in.
    struct Instance
    {
        std::string label;
        int windowIndex = 0;
        std::unique_ptr<HostedEffect> effect;
        std::unique_ptr<AudioThread> audio;
        unsigned long window = 0;
        bool editorOpen = false;
    };

    // What the host's window holds after an open.
    struct Painted
    {
        bool painted = false;
        std::string how;
    };

    void runEditor();
    void runTwoInstances();
    void runTwoBundles();
    void runExitWithEditor();
    void runOpenClose();
    void runComesBack();
    void runSignalStorm();
    void runCloseWithMenu();
    void runForkExit();
    void runCloseWhileAttaching();
    void runClosedDescriptors();
    void runCloseInTimeQuery();

    VstModule* loadModule(std::string const& path, std::string const& check);
    Instance* makeInstance(VstModule const& module, std::string const& label, int windowIndex);
    void startProcessing(Instance& instance);
    Instance* loadQuietly();
    // The module loaded and one effect made from it, processing; null when
    // either fails.
    Instance* startOne();
    // Effects A and B made from the two modules (the same one twice for two
    // instances), processing, each editor opened in a host window of its
    // own; painted tells whether both painted. False when either effect is
    // missing.
    bool openTwo(VstModule* first, VstModule* second, Instance*& a, Instance*& b, bool& painted);
    // A click past the about screen of both; false, with a note that the
    // scenario stops, when not both editors painted.
    bool clickPastBoth(Instance& a, Instance& b, bool painted);
    // The module loaded and A and B made, processing, both editors shown and
    // clicked past their about screens; false, with a note that the
    // scenario stops, when not.
    bool showTwo(Instance*& a, Instance*& b);
    // The one editor process's id; -1 when there is not exactly one.
    pid_t editorPid();
    // An editor that a row of a scenario took down is opened again (closed,
    // in a new window), so that the next row starts with every one shown.
    void showAgain(std::vector<Instance*> const& instances, std::string const& when);
    // Clicks a menu of the editor and waits for its pop-up: the windows that
    // showed on the screen after the click (none when it did not pop up).
    std::vector<unsigned long> openMenu(Instance& instance, std::string const& when);

    bool makeWindow(Instance& instance, std::string const& when);
    intptr_t sendEditOpen(Instance& instance);
    bool openEditor(Instance& instance, std::string const& when);
    void closeEditor(Instance& instance);
    void destroyWindow(Instance& instance);
    bool reopenEditor(Instance& instance, std::string const& what, std::string const& when);
    bool closeEditorAndWindow(Instance& instance, std::string const& when);
    void closeEffect(Instance& instance);
    void closeEverything();

    bool firstOpen(Instance& instance);
    bool clickPastAbout(Instance& instance, std::string const& prefix);
    // prefix: before each check's name.
    bool dragKnob(Instance& instance, std::string const& prefix = std::string());
    bool automate(Instance& instance);
    bool changeProgram(Instance& instance, std::string const& check, Instance* untouched = nullptr);
    void dragWaveform(Instance& instance, int milliseconds);
    // Kills the one editor process while the instances' editors are open.
    bool killEditor(std::vector<Instance*> const& instances);
    bool destroyWindowUnderEditor(Instance& instance);
    void closeWithEditorOpen(Instance& instance);
    void checkNoChildLeft(std::string const& check);

    Painted paintedState(unsigned long window);
    // The host's window as it was when the editor painted in it, or when
    // the wait ended.
    Painted waitPaintedState(unsigned long window);
    bool waitPainted(Instance& instance, std::string const& when);
    ScreenProbe::Image picture(Instance const& instance);
    bool waitStill(Instance const& instance, ScreenProbe::Rect const& rect, int milliseconds);
    bool waitUntil(std::function<bool()> const& condition, int milliseconds);
    void idle();

    HostLoop& m_loop;
    HostOptions const& m_options;
    CheckLog& m_log;
    ScreenProbe m_probe;
    std::thread::id m_mainThread;
    std::vector<std::unique_ptr<VstModule>> m_modules;
    std::vector<std::unique_ptr<Instance>> m_instances;
    // effEditIdle calls the host's timer made.
    long m_idles = 0;
};

} // namespace hxtest
