#!/usr/bin/env python3
"""Tries Swivelo in Ardour 7's GUI (a GTK 2 program) under Xvfb with a
window manager, on JACK's dummy backend.

    ardour_gui.py VST_FOLDER WORK_FOLDER

Prints "ROW<tab>host<tab>check<tab>PASS|FAIL<tab>detail" lines. Ardour is
driven through its own windows: the Audio/MIDI Setup dialog, its Lua
scripting window (Window, Scripting) for the steps that have no fixed place
on screen (adding the track and the plug-in, the parameter, the export, the
save), and the mixer strip, where a double click on the plug-in opens its
window. Swivelo has no editor beside GTK 2, so that window is Ardour's
generic one. Then Ardour quits, starts again on the saved session, and the
plug-in's state and sound are checked once more."""
import os
import resource
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import balance  # noqa: E402
from xsession import XSession  # noqa: E402

HOST = "Ardour 7 GUI"
LUA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour-gui.lua")


def row(check, ok, detail):
    print("ROW\t%s\t%s\t%s\t%s" % (HOST, check, "PASS" if ok else "FAIL", " ".join(str(detail).split())), flush=True)


class Trial:
    def __init__(self, vst, work):
        self.vst = vst
        self.work = work
        self.home = os.path.join(work, "home")
        os.makedirs(os.path.join(self.home, ".config", "ardour7"), exist_ok=True)
        # Ardour's first-run wizard is skipped for a user who has been here.
        open(os.path.join(self.home, ".config", "ardour7", ".a7"), "w").close()
        self.session = os.path.join(work, "session")
        self.facts_file = os.path.join(work, "facts.txt")
        self.x = XSession(os.path.join(work, "x"), window_manager=True)
        self.jack = "swivelo-ardour"
        self.env = dict(self.x.env, HOME=self.home, JACK_DEFAULT_SERVER=self.jack, LXVST_PATH=vst)
        self.ardour = None
        print("JACK: %s" % self.x.start_jack(self.jack, self.env), flush=True)

    def scan(self):
        """Ardour's own scanner fills the cache that the GUI reads."""
        so = os.path.join(self.vst, "Swivelo.vst", "Contents", "x86_64-linux", "Swivelo.so")
        env = dict(self.env, LD_LIBRARY_PATH="/usr/lib/ardour7")
        out = subprocess.run(["/usr/lib/ardour7/ardour-vst-scanner", "-f", so], env=env, capture_output=True,
                             text=True, timeout=120)
        return "Found Plugin" in out.stdout + out.stderr

    def start(self, argv, log_name):
        def unlimited_memlock():  # else Ardour warns in a dialog of its own
            try:
                resource.setrlimit(resource.RLIMIT_MEMLOCK, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
            except (ValueError, OSError):
                pass
        log = open(os.path.join(self.work, log_name), "w")
        self.ardour = subprocess.Popen(argv, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, start_new_session=True,
                                       preexec_fn=unlimited_memlock)
        self.x.pids.append(self.ardour.pid)

    def connect_engine(self):
        """Audio/MIDI Setup: JACK (already running), "Connect to JACK"."""
        dialog = self.x.wait_for("^Audio/MIDI Setup$", 60)
        if dialog is None:
            return False
        time.sleep(1)
        x, y, w, h = self.x.place(dialog)
        if not self.x.grab(x, y, w, h).width:
            return False
        if w < 620 or "JACK" not in self.ardour_log():
            # The system combo, then its second entry (ALSA, JACK, PulseAudio).
            self.x.click(x + 287, y + 50)
            time.sleep(1)
            self.x.click(x + 238, y + 71)
            time.sleep(2)
            x, y, w, h = self.x.place(dialog)
        self.x.click(x + w - 64, y + h - 30)
        return True

    def ardour_log(self):
        try:
            return open(os.path.join(self.work, "ardour.log"), errors="replace").read()
        except OSError:
            return ""

    def main_window(self, timeout):
        """The session's window; Ardour's untitled warning about the
        locked-memory limit of a container is answered on the way."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.x.find(r"^\*?session - Ardour$")
            if found:
                return found[0]
            for line in self.x.run(["wmctrl", "-l"]).splitlines():
                fields = line.split(None, 3)
                if len(fields) == 3:  # no title
                    place = self.x.place(int(fields[0], 16))
                    if place and place[2] < 600:
                        x, y, w, h = place
                        self.x.click(x + w - 55, y + h - 24)  # its OK
            time.sleep(1)
        return None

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
        while time.time() < deadline:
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

    def generic_window(self, main):
        """Mixer (Alt+M), double click on the plug-in in the track's strip."""
        self.x.activate(main)
        time.sleep(0.5)
        self.x.key("alt+m")
        time.sleep(2)
        # The mixer's first showing offers to scan for VST plug-ins (modal).
        discover = self.x.wait_for("^Discover VST Plugins", 8)
        if discover is not None:
            dx, dy, dw, dh = self.x.place(discover)
            self.x.click(dx + dw - 143, dy + dh - 25)  # "No"
            time.sleep(1)
        self.x.screenshot(os.path.join(self.work, "mixer.png"))
        before = self.x.top_level_ids()
        x, y, _, _ = self.x.place(main)
        # The strip's processor box: SinGen with its inline display, then Swivelo.
        self.x.run(["xdotool", "mousemove", str(x + 317), str(y + 273), "sleep", "0.3", "click", "--repeat", "2",
                    "--delay", "60", "1"])
        window = self.x.wait_for(r"^Tone: Swivelo", 10)
        self.x.screenshot(os.path.join(self.work, "generic-window.png"))
        if window is None:
            return None, "no window for Swivelo after a double click on it in the mixer strip (new top-levels: %d)" % (
                len(self.x.top_level_ids() - before))
        time.sleep(1.5)
        name = self.x.run(["xdotool", "getwindowname", str(window)]).strip()
        x, y, w, h = self.x.place(window)
        image = self.x.grab(x, y, w, h)
        if image.colours() <= 16:
            return None, "window \"%s\" %dx%d left unpainted (%d colours)" % (name, w, h, image.colours())
        return window, "window \"%s\" %dx%d, %d colours" % (name, w, h, image.colours())

    def quit(self):
        main = self.main_window(5)
        if main:
            self.x.activate(main)
            time.sleep(0.5)
            self.x.key("ctrl+q")
        try:
            return self.ardour.wait(60)
        except subprocess.TimeoutExpired:
            return None


def judge_render(path):
    if not os.path.exists(path):
        return False, "no export at %s" % path
    rate, left, right = balance.read_stereo(path)
    b = balance.balances(left, right, rate // 4)
    return bool(b) and max(b) - min(b) > 0.1, "balance per 0.25 s from %+.2f to %+.2f" % (min(b), max(b))


def main():
    import signal
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    vst, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    trial = Trial(vst, work)
    try:
        scanned = trial.scan()
        trial.start(["/usr/bin/ardour", "-n", "-a", "-N", trial.session], "ardour.log")
        if not trial.connect_engine():
            row("starts on JACK with a new session", False, "no Audio/MIDI Setup dialog; windows %s" % trial.x.names())
            return
        main_window = trial.main_window(60)
        if main_window is None:
            trial.x.screenshot(os.path.join(work, "no-session.png"))
            row("starts on JACK with a new session", False, "no session window; windows %s" % trial.x.names())
            return
        trial.x.move(main_window, 0, 0, 1270, 1000)
        time.sleep(1)
        facts = trial.run_lua(main_window, "insert")
        if facts is None:
            row("insert on a stereo track", False, "Ardour's scripting window did not open")
            return
        row("insert on a stereo track", facts.get("inserted") == "true" and facts.get("parameters") == "624",
            "scanner found it: %s; listed: %s; inserted: %s; parameters: %s; LFO Type %s -> %s" % (
                scanned, facts.get("listed", "no"), facts.get("inserted"), facts.get("parameters"),
                facts.get("mode-default"), facts.get("mode-read")))
        window, how = trial.generic_window(main_window)
        row("the generic window (Swivelo has no editor beside GTK 2)", window is not None, how)
        if window is not None:
            trial.x.close_window(window)
        facts = trial.run_lua(main_window, "render")
        ok, how = judge_render(os.path.join(work, "out", "rendered.flac"))
        row("render: 8 s of a centred sine through Swivelo, the balance moves", ok, how)
        row("save", facts.get("saved") == "true", "Session:save_state: %s" % facts.get("saved"))
        status = trial.quit()
        row("quit (Ctrl+Q)", status is not None, "ended with status %s" % status)
        if status is None:
            return
        trial.start(["/usr/bin/ardour", "-n", "-a", os.path.join(trial.session, "session.ardour")], "ardour2.log")
        trial.connect_engine()
        main_window = trial.main_window(60)
        if main_window is None:
            row("reload the saved session", False, "no session window; windows %s" % trial.x.names())
            return
        facts = trial.run_lua(main_window, "reload")
        ok, how = judge_render(os.path.join(work, "out", "reloaded.flac"))
        row("reload the saved session: Swivelo back with its state, and it renders",
            facts.get("reloaded") == "true" and facts.get("mode-read") == facts.get("mode-expected") and ok,
            "Swivelo on the track: %s; LFO Type %s (saved %s); %s" % (
                facts.get("reloaded"), facts.get("mode-read"), facts.get("mode-expected"), how))
        trial.quit()
    except Exception as error:
        row("the trial went on to its end", False, "%s: %s" % (type(error).__name__, error))
    finally:
        trial.x.close()


if __name__ == "__main__":
    main()
