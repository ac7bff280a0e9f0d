#!/usr/bin/env python3
"""Tries Swivelo in Ardour 7's GUI (a GTK 2 program) under Xvfb with a
window manager, on JACK's dummy backend.

    ardour_gui.py VST_FOLDER WORK_FOLDER [PICTURE.png]

Prints "ROW<tab>host<tab>check<tab>RESULT<tab>detail" lines; PICTURE.png,
when given, is written with Swivelo's editor in Ardour's window once its
rows have passed. Ardour is driven through its own windows: its start-up
dialogs, each answered by what it is (Trial.start_up), its Lua scripting
window (Window, Scripting) for the steps that have no fixed place on screen
(adding the track and the plug-in, reading a parameter back, the export,
the save), and the mixer strip, where a double click on the plug-in opens
its window. That window holds Swivelo's own editor: the window of the
editor process (swivelo-editor) that the effect started, put into the
window Ardour handed over. A drag on the editor's speed knob must reach
Ardour's parameter; the window is closed and opened again. With a second
Swivelo on the track and both editors shown, the editor process is killed:
both editors must come back in Ardour's windows by themselves. Then Ardour
quits with status 0, starts again on the saved session, and the plug-in's
state and sound are checked once more.

Ardour 7.3 ends by faults of its own now and then (at a quit, in an export).
Where Ardour ends by a fault in one of those steps, the same steps without
Swivelo run again (Alone): when Ardour ends by a fault there too, in the
same step, or in any step the same way (the same signal, or the same fault
line in its log: ardour_faults.py), the row's RESULT is HOST, with that run
as its evidence, else FAIL. RESULT is TRIAL where the trial could not do
what the check needs (Ardour showed a window it does not know, say)."""
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_faults  # noqa: E402
import balance  # noqa: E402
import editor_window  # noqa: E402
from editor_window import ABOUT_SPOT, KNOB, KNOB_VALUE, waveform_points  # noqa: E402
from xsession import XSession, exit_status  # noqa: E402

HOST = "Ardour 7 GUI"
# From one plug-in's row to the next in a mixer strip (with the pins drawn
# between them).
PROCESSOR_ROW = 31
LUA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour-gui.lua")
# What Ardour's log says when it ends on a fault of a process of its own.
FAULT_LINES = re.compile(r"abort|signal|segmentation|double free|corrupt|malloc|free\(\)|assert|terminate|"
                         r"swivelo|crash", re.I)


def row(check, ok, detail):
    result = ok if isinstance(ok, str) else "PASS" if ok else "FAIL"
    print("ROW\t%s\t%s\t%s\t%s" % (HOST, check, result, " ".join(str(detail).split())), flush=True)


def account(home):
    """A user's home for Ardour: a fresh one, but with Ardour's marker of a
    user who has been here, which skips its first-run wizard (that wizard
    would ask for a session of its own)."""
    os.makedirs(os.path.join(home, ".config", "ardour7"), exist_ok=True)
    open(os.path.join(home, ".config", "ardour7", ".a7"), "w").close()
    return home


class Trial:
    def __init__(self, vst, work):
        self.vst = vst
        self.work = work
        self.home = account(os.path.join(work, "home"))
        self.session = os.path.join(work, "session")
        self.facts_file = os.path.join(work, "facts.txt")
        self.x = XSession(os.path.join(work, "x"), window_manager=True)
        self.jack = "swivelo-ardour"
        self.env = dict(self.x.env, HOME=self.home, JACK_DEFAULT_SERVER=self.jack, LXVST_PATH=vst)
        self.ardour = None
        self.log_name = None
        self.jack_now = self.jack
        print("JACK: %s" % self.x.start_jack(self.jack, self.env), flush=True)

    def fresh_jack(self, name):
        """A JACK server of that name started anew: one whose client
        crashed may not take clients any more."""
        self.x.stop_jack(name)
        return self.x.start_jack(name, dict(self.env, JACK_DEFAULT_SERVER=name))

    def engine_runs(self):
        """Whether Ardour's engine runs: its ports are on the JACK server."""
        out = subprocess.run(["jack_lsp"], env=dict(self.env, JACK_DEFAULT_SERVER=self.jack_now),
                             capture_output=True, text=True, timeout=20).stdout
        return any(p.startswith("ardour:") for p in out.split())

    def scan(self):
        """Ardour's own scanner fills the cache that the GUI reads."""
        so = os.path.join(self.vst, "Swivelo.vst", "Contents", "x86_64-linux", "Swivelo.so")
        env = dict(self.env, LD_LIBRARY_PATH="/usr/lib/ardour7")
        out = subprocess.run(["/usr/lib/ardour7/ardour-vst-scanner", "-f", so], env=env, capture_output=True,
                             text=True, timeout=120)
        return "Found Plugin" in out.stdout + out.stderr

    def build_stand_in(self, home):
        """The stand-in effect (stand-in-effect.c) built into a folder of its
        own, and scanned for the account `home`; the folder, or None with
        why."""
        folder = os.path.join(self.work, "stand-in")
        os.makedirs(folder, exist_ok=True)
        so = os.path.join(folder, "StandIn.so")
        built = subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", so,
                                os.path.join(os.path.dirname(LUA), "stand-in-effect.c")], capture_output=True, text=True)
        if built.returncode != 0:
            return None, "the stand-in did not build: %s" % built.stderr[:200]
        stamp = time.time() - 60  # see try-in-hosts.sh: the scan must be newer than the module
        os.utime(so, (stamp, stamp))
        env = dict(self.env, LD_LIBRARY_PATH="/usr/lib/ardour7", HOME=home)
        out = subprocess.run(["/usr/lib/ardour7/ardour-vst-scanner", "-f", so], env=env, capture_output=True,
                             text=True, timeout=120)
        if "Found Plugin" not in out.stdout + out.stderr:
            return None, "Ardour's scanner did not take the stand-in"
        return folder, "built"

    def start(self, argv, log_name, vst=None, jack=None, home=None):
        def unlimited_memlock():  # else Ardour warns in a dialog of its own
            try:
                resource.setrlimit(resource.RLIMIT_MEMLOCK, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
            except (ValueError, OSError):
                pass
        self.log_name = log_name
        log = open(os.path.join(self.work, log_name), "w")
        env = dict(self.env)
        if vst:
            env["LXVST_PATH"] = vst
        if jack:
            env["JACK_DEFAULT_SERVER"] = jack
        self.jack_now = env["JACK_DEFAULT_SERVER"]
        if home:
            env["HOME"] = home
        self.ardour = subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, start_new_session=True,
                                       preexec_fn=unlimited_memlock)
        self.x.processes.append(self.ardour)

    def ended(self):
        """Ardour's return code when it has ended, else None."""
        return self.ardour.poll() if self.ardour else None

    def windows(self):
        """Ardour's top-level windows now: [(window, title, X class, modal
        dialog or not)]. Everything on this display is Ardour's (and its
        plug-ins')."""
        found = []
        for line in self.x.run(["wmctrl", "-l"]).splitlines():
            fields = line.split(None, 3)
            if len(fields) < 3:
                continue
            wid = int(fields[0], 16)
            props = self.x.run(["xprop", "-id", str(wid), "WM_CLASS", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE"])
            m = re.search(r'WM_CLASS\(STRING\) = "([^"]*)"', props)
            modal = "_NET_WM_WINDOW_TYPE_DIALOG" in props and "_NET_WM_STATE_MODAL" in props
            found.append((wid, fields[3] if len(fields) > 3 else "", m.group(1) if m else "", modal))
        return found

    def start_up(self, name="session", timeout=180):
        """Answers each of the windows that Ardour 7 shows while it starts
        on this account, by what it is, until the session's window shows.
        Returns (the session's window, what was answered, None), or (None,
        why not, the row's result: FAIL, or TRIAL when Ardour showed
        something that the trial cannot answer).

        On a fresh account Ardour 7.3 can show, before its session's window:
        - its first-run wizard ("Welcome to Ardour", titled "Ardour"), which
          then asks for a session of its own: the trial's account has
          Ardour's marker of a user who has been here (.a7), so it must not
          show;
        - "Session Setup": not with a session named on the command line (-N);
        - "Audio/MIDI Setup", unless its last engine starts by itself: JACK
          (already running), then its start button;
        - once its engine runs, an untitled modal warning when the
          locked-memory limit is below three quarters of the memory (as in
          a container, where the trial cannot raise it); Ardour then says
          so at the top of its log too. OK;
        - its splash screen and announcements: not with -n and -a;
        - a scan of new VST plug-ins, and its progress: answered "No", or
          let pass.
        Anything else that stays is named in the result with a screenshot."""
        answered = []
        memory_answered = False
        engine_answered_at = None
        seen_since = {}
        deadline = time.time() + timeout
        while time.time() < deadline:
            status = self.ended()
            if status is not None:
                return None, "Ardour ended with %s while starting (answered: %s); its log: %s" % (
                    exit_status(status), ", ".join(answered) or "nothing", self.log_lines()), "FAIL"
            found = self.x.find(r"^\*?%s - Ardour$" % re.escape(name))
            if found:
                return found[0], ", ".join(answered) or "nothing to answer", None
            for wid, title, wm_class, modal in self.windows():
                if not self.x.viewable(wid):
                    continue
                if title == "Audio/MIDI Setup":
                    # Answered once; it hides when the engine runs.
                    if engine_answered_at is None or time.time() - engine_answered_at > 30:
                        why_not = self.answer_engine_dialog(wid)
                        if why_not:
                            return None, "Audio/MIDI Setup: %s (%s)" % (why_not, self.shot("start-engine.png")), \
                                "TRIAL"
                        answered.append("Audio/MIDI Setup: JACK, start")
                        engine_answered_at = time.time()
                elif title == "" and modal and not memory_answered and self.memory_warning_logged() and \
                        self.engine_runs():
                    memory_answered = True
                    x, y, w, h = self.x.place(wid) or (0, 0, 0, 0)
                    self.x.click(x + w - 55, y + h - 24)  # its OK
                    if self.gone(wid, 5):
                        answered.append("the locked-memory warning: OK")
                    else:
                        return None, "the locked-memory warning stayed after a click on its OK (%s)" % (
                            self.shot("start-memory-warning.png")), "TRIAL"
                elif title.startswith("Discover VST Plugins"):
                    x, y, w, h = self.x.place(wid) or (0, 0, 0, 0)
                    self.x.click(x + w - 143, y + h - 25)  # "No"
                    answered.append("Discover VST Plugins: No")
                elif title == "Ardour" and wm_class == "ardour_ardour":
                    pass  # the session's window before it has the session's name
                elif (title == "Ardour" and not modal) or title == "Session Setup":
                    return None, "Ardour showed %s (%s), which asks for a session of its own: the trial's account " \
                        "was meant to skip it (%s)" % (
                            "its first-run wizard" if title == "Ardour" else "its Session Setup", title,
                            self.shot("start-%s.png" % ("wizard" if title == "Ardour" else "session-setup"))), "TRIAL"
                else:
                    # Progress windows come and go; what stays is unknown.
                    first = seen_since.setdefault(wid, time.time())
                    if time.time() - first > 20:
                        return None, "Ardour shows a window the trial does not know: \"%s\" (class %s, %s) for " \
                            "20 s (%s)" % (title, wm_class, "modal" if modal else "not modal",
                                           self.shot("start-unknown.png")), "TRIAL"
            time.sleep(0.5)
        return None, "no session window within %d s (answered: %s); windows: %s (%s)" % (
            timeout, ", ".join(answered) or "nothing", self.x.names(), self.shot("start-timeout.png")), "FAIL"

    def answer_engine_dialog(self, dialog):
        """Audio/MIDI Setup: JACK (already running), then its start button.
        None when done, else why not."""
        time.sleep(1)
        place = self.x.place(dialog)
        if not place or not self.x.grab(*place).width:
            return "its window went away"
        x, y, w, h = place
        # The audio system's combo lists ALSA, JACK and PulseAudio, and opens
        # with the entry it shows under the pointer: JACK is a row below
        # ALSA, a row above PulseAudio. JACK's page is the wide one.
        for row_offset in (21, -21, 42, -42):
            if w >= 620:
                break
            self.x.click(x + 287, y + 50)
            time.sleep(1)
            self.x.click(x + 238, y + 50 + row_offset)
            time.sleep(2)
            x, y, w, h = self.x.place(dialog) or (x, y, w, h)
        if w < 620:
            return "JACK could not be chosen in its audio system's list (the dialog stays %d px wide)" % w
        self.x.click(x + w - 64, y + h - 30)
        return None

    def memory_warning_logged(self):
        """Whether Ardour said at its start that the locked-memory limit is
        low (it then shows its warning dialog too, once its engine runs)."""
        return "limit for maximum amount of locked memory" in "\n".join(self.ardour_log().splitlines()[:20])

    def gone(self, wid, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not self.x.viewable(wid):
                return True
            time.sleep(0.2)
        return False

    def shot(self, name):
        path = os.path.join(self.work, name)
        self.x.screenshot(path)
        return path

    def ardour_log(self):
        try:
            return open(os.path.join(self.work, self.log_name), errors="replace").read()
        except (OSError, TypeError):
            return ""

    def fault_lines(self):
        """The fault lines of Ardour's log, as ardour_faults compares them."""
        return ardour_faults.fault_lines(self.ardour_log())

    def log_lines(self, pattern=FAULT_LINES, count=8):
        """The last lines of Ardour's log that match, for a row's detail."""
        # Ardour's own notes name paths, which hold "swivelo": not a fault.
        # Every line the fault comparison finds is shown too, so the detail
        # and the comparison never disagree on what the log said.
        lines = [l.strip() for l in self.ardour_log().splitlines()
                 if (pattern.search(l) or ardour_faults.FAULT_LINE.search(l)) and "[INFO]" not in l]
        return " | ".join(lines[-count:]) if lines else "nothing about it in %s" % self.log_name

    def main_window(self, timeout, name="session"):
        """The session's window, once shown."""
        return self.x.wait_for(r"^\*?%s - Ardour$" % re.escape(name), timeout)

    def run_lua(self, main, step):
        """Runs ardour-gui.lua's STEP in Ardour's scripting window."""
        lua = self.x.wait_for(r" - Lua - Ardour$", 1)
        if lua is None:
            x, y, _, _ = self.x.place(main)
            self.x.click(x + 300, y + 11)  # the Window menu
            time.sleep(1)
            self.x.click(x + 323, y + 423)  # its Scripting entry
            lua = self.x.wait_for(r" - Lua - Ardour$", 10)
            if lua is None:
                return None
            self.x.move(lua, 600, 480, 640, 480)
            time.sleep(1)
        if os.path.exists(self.facts_file):
            os.remove(self.facts_file)
        self.x.activate(lua)
        time.sleep(0.5)
        x, y, w, h = self.x.place(lua)
        self.x.click(x + w // 2, y + 100)
        self.x.key("ctrl+a")
        code = 'STEP, OUT, VST, HOSTS = "%s", "%s", "%s", "%s"; load(io.open("%s"):read("a"))()' % (
            step, self.facts_file, self.vst, os.path.dirname(LUA), LUA)
        self.x.run(["xdotool", "type", "--delay", "5", code])
        self.x.click(x + 18, y + h - 138)  # "Run", below the text
        deadline = time.time() + 120
        while time.time() < deadline and self.ended() is None:
            if "FACT done" in self.read_facts_text():
                break
            time.sleep(0.5)
        self.x.screenshot(os.path.join(self.work, "lua-%s.png" % step))
        return self.facts()

    def read_facts_text(self):
        try:
            return open(self.facts_file).read()
        except OSError:
            return ""

    def facts(self):
        values = {}
        for line in self.read_facts_text().splitlines():
            parts = line.split(" ", 2)
            if len(parts) == 3 and parts[0] == "FACT":
                values.setdefault(parts[1], parts[2])
        return values

    def open_mixer(self, main):
        """Mixer (Alt+M); its first showing offers to scan for VST plug-ins."""
        self.x.activate(main)
        time.sleep(0.5)
        self.x.key("alt+m")
        time.sleep(2)
        discover = self.x.wait_for("^Discover VST Plugins", 8)
        if discover is not None:
            dx, dy, dw, dh = self.x.place(discover)
            self.x.click(dx + dw - 143, dy + dh - 25)  # "No"
            time.sleep(1)
        self.x.screenshot(os.path.join(self.work, "mixer.png"))

    def plugin_window(self, main, shot, nth=0, left=20):
        """A double click on the nth Swivelo in the track's mixer strip:
        Ardour's window for the plug-in, or (None, what was seen)."""
        before = self.x.top_level_ids()
        shown = set(self.x.find(r"^Tone: Swivelo"))
        x, y, _, _ = self.x.place(main)
        # The strip's processor box: SinGen with its inline display, then
        # Swivelo, then a second one if there is one (a row further down).
        self.x.run(["xdotool", "mousemove", str(x + 317), str(y + 273 + nth * PROCESSOR_ROW), "sleep", "0.3",
                    "click", "--repeat", "2", "--delay", "60", "1"])
        window = None
        deadline = time.time() + 10
        while window is None and time.time() < deadline:
            window = next((w for w in self.x.find(r"^Tone: Swivelo") if w not in shown), None)
            time.sleep(0.2)
        if window is None:
            self.x.screenshot(os.path.join(self.work, shot))
            return None, "no window for Swivelo after a double click on it in the mixer strip (new top-levels: " \
                "%d; %s)" % (len(self.x.top_level_ids() - before), shot)
        # Beside the mixer strip and clear of the scripting window's place.
        self.x.run(["wmctrl", "-i", "-r", "0x%x" % window, "-e", "0,%d,40,-1,-1" % left])
        time.sleep(1)
        self.x.screenshot(os.path.join(self.work, shot))
        return window, self.x.run(["xdotool", "getwindowname", str(window)]).strip()

    def editor(self, window, name):
        """(ok, detail, editor window, image) for Swivelo's own editor in
        Ardour's plug-in window."""
        ok, detail, editor, image = editor_window.judge(self.x, window, self.ardour.pid,
                                                        "Ardour's window \"%s\"" % name)
        if editor is None:
            generic = self.x.place(window)
            detail += "; Ardour's window is %s, the generic one of sliders when it is wide" % (
                "%dx%d" % generic[2:] if generic else "gone")
        return ok, detail, editor, image

    def grab(self, editor):
        return self.x.grab(editor.x, editor.y, editor.width, editor.height)

    def past_about_screen(self, editor):
        """The editor opens on its about screen; a click goes on to the
        editor proper. Returns what was seen."""
        image = self.grab(editor)
        if len(waveform_points(image)) >= 3:
            return True, "the editor opened on its waveform"
        self.x.click(editor.x + ABOUT_SPOT[0], editor.y + ABOUT_SPOT[1])
        deadline = time.time() + 8
        points = []
        while time.time() < deadline:
            time.sleep(0.5)
            points = waveform_points(self.grab(editor))
            if len(points) >= 3:
                break
        return len(points) >= 3, "a click past the about screen: %d waveform points shown" % len(points)

    def quit(self, name="session"):
        """Ctrl+Q in the session's window: (return code or None after 60 s,
        the editor processes that were running, those still running after)."""
        editors = editor_window.editor_processes(self.ardour.pid)
        main = self.main_window(5, name)
        if main:
            self.x.activate(main)
            time.sleep(0.5)
            self.x.key("ctrl+q")
        try:
            status = self.ardour.wait(60)
        except subprocess.TimeoutExpired:
            status = None
        deadline = time.time() + 5
        while editor_window.alive(editors) and time.time() < deadline:
            time.sleep(0.1)
        return status, editors, editor_window.alive(editors)

    def kill(self):
        if self.ardour and self.ardour.poll() is None:
            self.ardour.kill()
            self.ardour.wait()


def judge_render(path):
    if not os.path.exists(path):
        return False, "no export at %s" % path
    rate, left, right = balance.read_stereo(path)
    b = balance.balances(left, right, rate // 4)
    return bool(b) and max(b) - min(b) > 0.1, "balance per 0.25 s from %+.2f to %+.2f" % (min(b), max(b))


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


class Stop(Exception):
    """Ardour ended or a step cannot go on: its row has been printed."""


def alive_or_stop(trial, during):
    """A row and Stop when Ardour has ended by itself."""
    status = trial.ended()
    if status is not None:
        row("Ardour keeps running through %s" % during, False, "Ardour ended with %s; its log: %s" % (
            exit_status(status), trial.log_lines()))
        raise Stop()


def editor_steps(trial, main, picture):
    """The plug-in's window from the mixer: Swivelo's editor in it, a knob
    drag that reaches Ardour's parameter, closing and reopening."""
    facts = trial.run_lua(main, "insert")
    if facts is None:
        row("insert on a stereo track", False, "Ardour's scripting window did not open")
        raise Stop()
    row("insert on a stereo track", facts.get("inserted") == "true" and facts.get("parameters") == "624",
        "listed: %s; inserted: %s; parameters: %s; LFO Type %s -> %s; Speed (parameter %s) %s" % (
            facts.get("listed", "no"), facts.get("inserted"), facts.get("parameters"),
            facts.get("mode-default"), facts.get("mode-read"), facts.get("speed-index"), facts.get("speed-read")))
    alive_or_stop(trial, "the insert")
    speed_before = number(facts.get("speed-read"))

    trial.open_mixer(main)
    check = "a double click in the mixer strip opens Swivelo's own editor (not the generic window), 499 x 669, painted"
    window, name = trial.plugin_window(main, "plugin-window.png")
    if window is None:
        alive_or_stop(trial, "the double click in the mixer strip")
        row(check, False, name)
        return
    ok, detail, editor, image = trial.editor(window, name)
    processes = editor_window.editor_processes(trial.ardour.pid)
    row(check, ok, "%s; editor processes of Ardour's: %s" % (detail, processes or "none"))
    alive_or_stop(trial, "the editor's opening")
    if editor is None or image is None:
        return

    # The knob: past the about screen, LFO Type already Fixed (set through
    # Ardour above), a short drag down; Ardour's own parameter must follow.
    check = "a drag on the editor's speed knob changes Ardour's Speed parameter"
    about_ok, about = trial.past_about_screen(editor)
    before = trial.grab(editor)
    # Down: a slower LFO, whose panning the render still shows per 0.25 s.
    trial.x.drag(editor.x + KNOB[0], editor.y + KNOB[1], editor.x + KNOB[0], editor.y + KNOB[1] + 8, steps=4)
    time.sleep(1.5)
    after = trial.grab(editor)
    shown = before.changed(after, KNOB_VALUE)
    alive_or_stop(trial, "the knob drag")
    facts = trial.run_lua(main, "speed")
    speed_after = number(facts.get("speed-read") if facts else None)
    moved = speed_before is not None and speed_after is not None and abs(speed_after - speed_before) > 1e-6
    row(check, about_ok and shown > 20 and moved,
        "%s; %d pixels of the knob's value changed; Ardour's Speed (read through its Lua) %s -> %s" % (
            about, shown, speed_before, speed_after))
    alive_or_stop(trial, "reading the parameter back")
    knob_image = trial.grab(editor)

    # Closing hides Ardour's window; a double click shows it again, the
    # editor as it was left (its process kept, the knob where it was).
    check = "close the plug-in's window and open it again: the editor comes back as left"
    trial.x.close_window(window)
    deadline = time.time() + 10
    while trial.x.viewable(window) and time.time() < deadline:
        time.sleep(0.2)
    closed = not trial.x.viewable(window)
    during = editor_window.alive(processes)
    alive_or_stop(trial, "closing the plug-in's window")
    again, name = trial.plugin_window(main, "plugin-window-again.png")
    if again is None:
        alive_or_stop(trial, "the second double click")
        row(check, False, "closed: %s; %s" % (closed, name))
        return
    ok, detail, editor, image = trial.editor(again, name)
    same = editor is not None and image is not None and knob_image.changed(trial.grab(editor), KNOB_VALUE) == 0
    processes_after = editor_window.editor_processes(trial.ardour.pid)
    reopened = closed and ok and same and len(processes_after) == 1
    row(check, reopened,
        "closed (not viewable): %s; editor processes while closed: %s, after reopening: %s; %s; the knob's value %s" % (
            closed, during or "none", processes_after or "none", detail,
            "as left" if same else "NOT as left"))
    alive_or_stop(trial, "the reopening")
    # The picture for the documentation: only of an editor whose rows passed.
    if reopened:
        place = trial.x.place(again)
        shot = os.path.join(trial.work, "ardour-editor.png")
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (place[2], place[3], place[0], place[1]),
                        "+repage", shot], env=trial.x.env, capture_output=True, timeout=30)
        if picture and os.path.exists(shot):
            shutil.copy(shot, picture)
    trial.x.close_window(again)
    time.sleep(1)


def restart_steps(trial, main):
    """Two Swivelos on the track, both editors shown in Ardour's windows,
    then the editor process killed: both come back in the same windows by
    themselves. Ardour never opens an editor again once it has one: it
    only hides and shows its own window."""
    check = "kill the editor process with two editors shown: both come back in Ardour's windows, with no new open"
    facts = trial.run_lua(main, "second") or {}
    alive_or_stop(trial, "the second insert")
    if facts.get("second") != "true":
        row(check, False, "no second Swivelo on the track: %s" % facts)
        return
    windows = []
    # Both clear of the mixer strip, where the second double click goes.
    for nth, left in ((0, 385), (1, 770)):
        window, name = trial.plugin_window(main, "restart-window-%d.png" % nth, nth, left)
        alive_or_stop(trial, "opening editor %d" % (nth + 1))
        if window is None:
            row(check, False, "editor %d: %s" % (nth + 1, name))
            return
        ok, detail, editor, image = trial.editor(window, name)
        if not ok:
            row(check, False, "editor %d before the kill: %s" % (nth + 1, detail))
            return
        windows.append((window, name))
    killed = editor_window.editor_processes(trial.ardour.pid)
    for pid in killed:
        os.kill(pid, signal.SIGKILL)
    start = time.time()
    seen = []
    for window, name in windows:
        ok, detail, editor, image = trial.editor(window, name)
        alive_or_stop(trial, "the editor process's end")
        seen.append((ok, detail, window))
    took = time.time() - start
    after = editor_window.editor_processes(trial.ardour.pid)
    trial.x.screenshot(os.path.join(trial.work, "restart-after.png"))
    back = all(ok for ok, _, _ in seen) and len(after) == 1 and not set(after) & set(killed)
    row(check, back, "killed %s; %s; editor processes now %s, both back within %.1f s; the same Ardour windows, "
        "still shown: %s" % (killed, "; ".join("window 0x%x: %s" % (w, d) for _, d, w in seen), after or "none",
                             took, all(trial.x.viewable(w) for _, _, w in seen)))
    for window, _ in windows:
        trial.x.close_window(window)
    time.sleep(1)
    facts = trial.run_lua(main, "unsecond") or {}
    alive_or_stop(trial, "taking the second Swivelo out")
    if facts.get("unsecond") != "true":
        row("the second Swivelo is taken out again", False, "%s" % facts)


ALONE_TRIES = 4
# The steps of a run without Swivelo, named as the steps of the run with
# Swivelo whose faults they tell apart.
ALONE_WORDS = {"start": "its start", "render": "the export and the save", "quit": "the quit (Ctrl+Q)",
               "reload": "the start on the saved session and its export", "reload-quit": "the quit after the reload"}


class Alone:
    """The same steps without Swivelo (a track, its sine, a pass-through
    stand-in effect of as many parameters in Swivelo's place, the export,
    the save, Ctrl+Q, a start on the saved session, its export, Ctrl+Q), in
    sessions of their own, in an account of their own (Ardour keeps the
    plug-in folder of an account's first start): when the run with
    Swivelo ends Ardour by a fault in one of these steps, up to ALONE_TRIES
    runs (a heap fault does not show every time) tell whether Ardour ends
    so on its own, in that step or the same way in another
    (ardour_faults.judge). Each comparison has a row of its own, printed
    after the row it is for (print_rows)."""

    def __init__(self, trial):
        self.trial = trial
        self.prepared = None
        self.home = None
        self.runs = 0
        self.done = {}
        self.rows = []

    def print_rows(self):
        for args in self.rows:
            row(*args)
        self.rows = []

    def prepare(self):
        if self.prepared is None:
            self.home = account(os.path.join(self.trial.work, "alone-home"))
            stand_in, how = self.trial.build_stand_in(self.home)
            if stand_in is None:  # then no VST plug-in at all
                stand_in = os.path.join(self.trial.work, "no-plug-ins")
                os.makedirs(stand_in, exist_ok=True)
                how += "; the runs have no VST plug-in"
            # JACK servers of their own, a new one for each run: the one that
            # a crashed Ardour was a client of may not take clients any more.
            self.prepared = (stand_in, "swivelo-ardour-alone", how)
        return self.prepared

    def once(self, until):
        """One run through the steps up to `until`: an ardour_faults.Run,
        with the fault that ended Ardour, if one did."""
        trial = self.trial
        stand_in, jack, _ = self.prepare()
        self.runs += 1
        name = "plain%d" % self.runs
        seen = ["JACK %s" % trial.fresh_jack(jack)]

        def fault(step, status):
            # Read now: the log is the ended process's until the next start.
            return ardour_faults.Run(ardour_faults.Fault(step, exit_status(status), trial.fault_lines()),
                                     "; ".join(seen))

        def started(argv, log):
            """The session's window, or None and Ardour's status when it
            ended by itself while starting (None when the trial gave up)."""
            trial.start(argv, log, vst=stand_in, jack=jack, home=self.home)
            main, how, _ = trial.start_up(name, 180)
            if main is None:
                seen.append(how)
                status = trial.ended()
                if status in (None, 0):  # not a fault of Ardour's: the trial could not get it going
                    trial.kill()
                    status = None
                return None, status
            seen.append("started (answered: %s)" % how)
            trial.x.move(main, 0, 0, 1270, 1000)
            time.sleep(1)
            return main, None

        def quit_step(words):
            status, _, _ = trial.quit(name)
            if status is None:
                trial.kill()
            seen.append("%s: %s" % (words, exit_status(status)))
            if status != 0:
                seen.append("its log: %s" % trial.log_lines())
            return status

        main, status = started(["/usr/bin/ardour", "-n", "-a", "-N", os.path.join(trial.work, name)],
                               "ardour-%s.log" % name)
        if main is None:
            return fault("start", status) if status is not None else \
                ardour_faults.Run(None, "; ".join(seen), started=False)
        facts = trial.run_lua(main, "plain") or {}
        seen.append("track: %s, stand-in: %s" % (facts.get("plain"), facts.get("stand-in")))
        trial.open_mixer(main)
        saved = trial.run_lua(main, "render") or {}
        if trial.ended() is not None:
            seen.append("ended during the export and the save: %s; its log: %s" % (
                exit_status(trial.ended()), trial.log_lines()))
            return fault("render", trial.ended())
        seen.append("export and save: %s" % saved.get("saved"))
        status = quit_step("quit")
        if status != 0:
            return fault("quit", status)
        if until in ("render", "quit"):
            return ardour_faults.Run(None, "; ".join(seen))
        main, status = started(["/usr/bin/ardour", "-n", "-a", os.path.join(trial.work, name, name + ".ardour")],
                               "ardour-%s-reload.log" % name)
        if main is None:
            return fault("reload", status) if status is not None else \
                ardour_faults.Run(None, "; ".join(seen), started=False)
        saved = trial.run_lua(main, "render") or {}
        if trial.ended() is not None:
            seen.append("ended during the export after the reload: %s; its log: %s" % (
                exit_status(trial.ended()), trial.log_lines()))
            return fault("reload", trial.ended())
        status = quit_step("quit after the reload")
        return fault("reload-quit", status) if status != 0 else ardour_faults.Run(None, "; ".join(seen))

    def compare(self, with_swivelo):
        """Whether Ardour without Swivelo ends by the fault `with_swivelo`
        (an ardour_faults.Fault) too: (True, the evidence) or (False, what
        was seen); ardour_faults.judge decides, and words the comparison's
        own row."""
        step = with_swivelo.step
        if step in self.done:
            return self.done[step]
        check = "Ardour alone, for %s: the same steps without Swivelo (a stand-in effect of 624 parameters in its " \
            "place), up to %d runs" % (ALONE_WORDS[step], ALONE_TRIES)
        _, _, how = self.prepare()
        runs = []
        while len(runs) < ALONE_TRIES:
            runs.append(self.once(step))
            if not runs[-1].started or ardour_faults.same_way(with_swivelo, runs[-1].fault):
                break
        swivelo_row, own_row, text = ardour_faults.judge(with_swivelo, runs, ALONE_TRIES, ALONE_WORDS)
        self.rows.append((check, own_row, "%s; stand-in: %s" % (text, how)))
        self.done[step] = (swivelo_row == "HOST", text)
        return self.done[step]


def fault_row(alone, step, check, status, detail, swivelo_fault=False):
    """The row of a step in which Ardour ended by a fault: HOST with the
    evidence when a run without Swivelo ends Ardour in the same step, or the
    same way in any step (and nothing else of the row points at Swivelo),
    else FAIL."""
    # Its log's fault lines before the runs without Swivelo start Ardours of their own.
    fault = ardour_faults.Fault(step, exit_status(status), alone.trial.fault_lines())
    host, evidence = alone.compare(fault)
    row(check, "HOST" if host and not swivelo_fault else False, "%s; %s" % (detail, evidence))
    alone.print_rows()


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    vst, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    picture = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    os.makedirs(work, exist_ok=True)
    trial = Trial(vst, work)
    alone = Alone(trial)
    try:
        scanned = trial.scan()
        row("its VST scanner finds Swivelo", scanned, "ardour-vst-scanner -f: %s" % (
            "Found Plugin" if scanned else "nothing found"))
        trial.start(["/usr/bin/ardour", "-n", "-a", "-N", trial.session], "ardour.log")
        main_window, how, result = trial.start_up()
        if main_window is None:
            row("starts on JACK with a new session", result, how)
            return
        print("started; answered: %s" % how, flush=True)
        trial.x.move(main_window, 0, 0, 1270, 1000)
        time.sleep(1)
        editor_steps(trial, main_window, picture)
        restart_steps(trial, main_window)

        saved_speed = (trial.run_lua(main_window, "speed") or {}).get("speed-read")
        facts = trial.run_lua(main_window, "render") or {}
        check = "render: 8 s of a centred sine through Swivelo, the balance moves"
        if trial.ended() is not None:
            fault_row(alone, "render", check, trial.ended(), "Ardour ended with %s during the export and the save; "
                      "its log: %s" % (exit_status(trial.ended()), trial.log_lines()))
            return
        ok, how = judge_render(os.path.join(work, "out", "rendered.flac"))
        row(check, ok, how)
        row("save", facts.get("saved") == "true", "Session:save_state: %s; Speed then %s" % (
            facts.get("saved"), saved_speed))
        status, editors, left = trial.quit()
        check = "quit (Ctrl+Q): status 0, the editor processes end with Ardour"
        detail = "ended with %s; its editor processes %s: %s" % (
            exit_status(status), editors or "(none)", "still running %s" % left if left else "ended")
        if status is None:
            trial.kill()
        if status != 0:
            # Editor processes left behind are Swivelo's, whatever ended Ardour.
            fault_row(alone, "quit", check, status, "%s; its log: %s" % (detail, trial.log_lines()), bool(left))
        else:
            row(check, not left, detail)

        if status != 0:
            print("JACK again: %s" % trial.fresh_jack(trial.jack), flush=True)
        trial.start(["/usr/bin/ardour", "-n", "-a", os.path.join(trial.session, "session.ardour")], "ardour2.log")
        main_window, how, result = trial.start_up()
        check = "reload the saved session: Swivelo back with its state, and it renders"
        if main_window is None:
            row(check, result, how)
            return
        print("started again; answered: %s" % how, flush=True)
        facts = trial.run_lua(main_window, "reload") or {}
        if trial.ended() is not None:
            fault_row(alone, "reload", check, trial.ended(), "Ardour ended with %s during the reload's export; its "
                      "log: %s" % (exit_status(trial.ended()), trial.log_lines()))
            return
        ok, how = judge_render(os.path.join(work, "out", "reloaded.flac"))
        row(check,
            facts.get("reloaded") == "true" and facts.get("mode-read") == facts.get("mode-expected") and
            facts.get("speed-read") == saved_speed and ok,
            "Swivelo on the track: %s; LFO Type %s (saved %s); Speed %s (saved %s); %s" % (
                facts.get("reloaded"), facts.get("mode-read"), facts.get("mode-expected"), facts.get("speed-read"),
                saved_speed, how))
        status, editors, left = trial.quit()
        if status is None:
            trial.kill()
        check = "quit after the reload (Ctrl+Q): status 0"
        detail = "ended with %s; editor processes %s%s" % (exit_status(status), editors or "(none: no editor opened)",
                                                           ", still running %s" % left if left else "")
        if status != 0:
            fault_row(alone, "reload-quit", check, status, "%s; its log: %s" % (detail, trial.log_lines()),
                      bool(left))
        else:
            row(check, not left, detail)
    except Stop:
        pass
    except Exception as error:
        ended = trial.ended()
        row("the trial went on to its end", False, "%s: %s%s" % (
            type(error).__name__, error, "; Ardour had ended with %s" % exit_status(ended) if ended is not None
            else ""))
    finally:
        trial.kill()
        trial.x.close()


if __name__ == "__main__":
    main()
