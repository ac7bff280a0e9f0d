#!/usr/bin/env python3
"""Tries Swivelo in Audacity 3.2 under Xvfb with a window manager.

    audacity.py VST_FOLDER WORK_FOLDER [PICTURE.png]

VST_FOLDER holds Swivelo.vst. Prints one line per check,
"ROW<tab>Audacity<tab>check<tab>RESULT<tab>what was seen", and keeps its
logs and recordings in WORK_FOLDER; PICTURE.png, when given, is written with
the modal dialog's editor once its row has passed. RESULT is PASS, FAIL, or
TRIAL where the trial itself could not do what the check needs (it chose
another effect than Swivelo, say): not Swivelo's fault, and not a pass.

Audacity is driven through its scripting module (mod-script-pipe, enabled in
a fresh configuration) and through the pointer and keys. Two of its habits
shape the run:
- it checks every new plug-in in a second Audacity process, which loads the
  scripting module too and makes its pipes anew under the same names: the
  first process is left listening on pipes that no longer have a name. So
  the first start only registers the plug-in (and is checked for that), and
  the trial proper is a second start with the same settings;
- the pipes have fixed names under /tmp, shared by every Audacity of the
  user: each start gets a /tmp of its own (a private mount namespace).
Its realtime panel's "Add effect" menu lists effects by maker, in an order
of Audacity's own, with whatever else the machine has installed: Swivelo is
chosen there by the names the menu shows, read on the accessibility bus
(accessible.py), and the panel's list is checked before the row goes on."""
import os
import re
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import balance  # noqa: E402
from accessible import AccessibilityBus, MenuReader  # noqa: E402
from editor_window import (ABOUT_SPOT, EDITOR_SIZE, KNOB, KNOB_AREA, KNOB_VALUE, MARKERS, MODE_MENU,  # noqa: E402
                           WAVE_AREA, waveform_points)
from xsession import XSession, exit_status, private_tmp_command  # noqa: E402
import editor_window  # noqa: E402

HOST = "Audacity"
# The drawn curve: blue-grey while the effect runs, grey while suspended.
CURVE = ((100, 122, 155), (173, 173, 173))
# The second point of the default program's first wave.
POINT = (65, 154)
# What stays on screen during a long point drag: the waveform buttons, the
# three menus, and the information line (which shows the read-out then).
STEADY_AREAS = (("the waveform buttons", (308, 22, 78, 160)), ("the Edit menu", (305, 212, 152, 30)),
                ("the Play and Mode menus", (305, 282, 152, 40)), ("the interpolation menu", (305, 430, 152, 20)))
INFO_AREA = (305, 470, 152, 90)

ROWS = []


def row(check, ok, detail):
    """`ok`: True (PASS), False (FAIL), or a result word (TRIAL)."""
    result = ok if isinstance(ok, str) else "PASS" if ok else "FAIL"
    line = "ROW\t%s\t%s\t%s\t%s" % (HOST, check, result, " ".join(str(detail).split()))
    ROWS.append(line)
    print(line, flush=True)


def log(text):
    print(text, flush=True)


class ScriptPipe:
    """One connection to mod-script-pipe for the whole run: Audacity's pipe
    thread stops serving when a client goes away in the middle of a reply."""

    def __init__(self, folder, timeout=30):
        uid = os.getuid()
        self.to_name = os.path.join(folder, "audacity_script_pipe.to.%d" % uid)
        self.from_name = os.path.join(folder, "audacity_script_pipe.from.%d" % uid)
        self.to_fd = self.from_fd = None
        deadline = time.time() + timeout
        while time.time() < deadline and self.to_fd is None:
            try:
                # Audacity opens its end for reading first; until then there is no reader.
                self.to_fd = os.open(self.to_name, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:
                time.sleep(0.2)
        if self.to_fd is None:
            raise RuntimeError("Audacity's script pipe did not open within %d s" % timeout)
        os.set_blocking(self.to_fd, True)
        self.from_fd = os.open(self.from_name, os.O_RDONLY | os.O_NONBLOCK)
        self.buffer = b""

    def send(self, command):
        os.write(self.to_fd, (command + "\n").encode())

    def reply(self, timeout):
        """The next reply (up to its closing blank line), or None on time-out."""
        deadline = time.time() + timeout
        while b"\n\n" not in self.buffer:
            left = deadline - time.time()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.from_fd], [], [], min(left, 0.5))
            if ready:
                chunk = os.read(self.from_fd, 65536)
                if not chunk:
                    time.sleep(0.1)  # no writer yet, or Audacity went away
                self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\n\n", 1)
        return text.decode(errors="replace")

    def do(self, command, timeout=60):
        self.send(command)
        answer = self.reply(timeout)
        if answer is None:
            raise RuntimeError("no answer from Audacity to %r within %d s" % (command, timeout))
        if "BatchCommand finished: OK" not in answer:
            raise RuntimeError("Audacity answered %r with %r" % (command, answer[-300:]))
        return answer


def curve_crossings(image, y):
    """Where the drawn curve crosses row `y` of the waveform view."""
    x0, _, w, _ = WAVE_AREA
    xs = [x for x in range(x0, x0 + w)
          if any(all(abs(image.pixel(x, y)[k] - c[k]) <= 12 for k in range(3)) for c in CURVE)]
    return [x for i, x in enumerate(xs) if i == 0 or x - xs[i - 1] > 3]


class Trial:
    def __init__(self, vst, work, picture):
        self.vst = vst
        self.work = work
        self.picture_path = picture
        self.home = os.path.join(work, "home")
        self.private_tmp = os.path.join(work, "tmp")
        self.projects = os.path.join(work, "projects")
        self.empty = os.path.join(work, "empty")
        for d in (self.home, self.private_tmp, self.projects, self.empty):
            os.makedirs(d, exist_ok=True)
        self.x = XSession(os.path.join(work, "x"), window_manager=True)
        self.jack_name = "swivelo-audacity"
        self.env = dict(self.x.env, HOME=self.home, JACK_DEFAULT_SERVER=self.jack_name, VST_PATH=vst,
                        LADSPA_PATH=self.empty, XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        # Audacity describes its menus on the accessibility bus of this
        # session bus.
        self.bus = AccessibilityBus(self.x, os.path.join(work, "bus"))
        self.env.update(self.bus.env)
        self.audacity = None
        self.pipe = None
        self.menu_command = None
        self.registered = False
        # Audacity's audio library finds JACK only if it runs when Audacity starts.
        log("JACK: %s" % self.x.start_jack(self.jack_name, self.env))

    # Audacity's process --------------------------------------------------

    def write_settings(self):
        module = "/usr/lib/audacity/modules/mod-script-pipe.so"
        stamp = time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(os.path.getmtime(module)))
        folder = os.path.join(self.home, ".config", "audacity")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "audacity.cfg"), "w") as f:
            f.write("""PrefsVersion=1.1.1r1
[Version]
Major=3
Minor=2
Micro=4
[GUI]
ShowSplashScreen=0
[Directories]
TempDir={projects}
[Module]
mod-script-pipe=1
[ModulePath]
mod-script-pipe={module}
[ModuleDateTime]
mod-script-pipe={stamp}
[AudioIO]
Host=JACK Audio Connection Kit
PlaybackDevice=system
RecordingDevice=system
EffectsPreviewLen=4
[SamplingRate]
DefaultProjectSampleRate=48000
""".format(projects=self.projects, module=module, stamp=stamp))
        return os.path.join(folder, "audacity.cfg")

    def start_audacity(self, log_name):
        argv = private_tmp_command(["audacity"], self.private_tmp)
        self.audacity = self.x.start(argv, log_name, env=self.env)
        return self.audacity

    def main_window(self, timeout):
        return self.x.wait_for("^Audacity$", timeout)

    def wait_exit(self, timeout):
        try:
            return self.audacity.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def backtrace(self, process):
        """All threads' backtraces of a hung process (gdb), short."""
        out = subprocess.run(["gdb", "-batch", "-p", str(process.pid), "-ex", "thread 1", "-ex", "bt 25"],
                             capture_output=True, text=True, timeout=120).stdout
        frames = []
        for line in out.splitlines():
            line = re.sub(r" \(.*?\) at ", " at ", line)
            if line.startswith("#") and line not in frames:
                frames.append(line)
        return "main thread: " + " | ".join(frames)

    def registry_entry(self):
        """Audacity's record of the module: (section, fields) or None."""
        path = os.path.join(self.home, ".config", "audacity", "pluginregistry.cfg")
        if not os.path.exists(path):
            return None
        section, fields, found = None, {}, None
        for line in open(path, errors="replace"):
            line = line.rstrip("\n")
            if line.startswith("["):
                if fields.get("Path", "").find("Swivelo.so") >= 0 and (found is None or "Effect" in section):
                    found = (section, fields)
                section, fields = line, {}
            elif "=" in line:
                k, v = line.split("=", 1)
                fields[k] = v
        if fields.get("Path", "").find("Swivelo.so") >= 0 and (found is None or "Effect" in section):
            found = (section, fields)
        return found

    # The first start -----------------------------------------------------

    def first_start(self):
        self.write_settings()
        self.start_audacity("audacity-first.log")
        main = self.main_window(90)
        deadline = time.time() + 60
        while main and self.registry_entry() is None and time.time() < deadline:
            time.sleep(0.5)
        incompatible = self.x.wait_for("^New Plugins$", 5) if main else None
        entry = self.registry_entry()
        self.x.screenshot(os.path.join(self.work, "first-start.png"))
        check = "registers Swivelo as valid and enabled on its first start"
        if main is None:
            row(check, False, "no main window within 90 s; windows: %s" % self.x.names())
        elif entry is None:
            row(check, False, "pluginregistry.cfg has no entry for Swivelo.so")
        else:
            section, fields = entry
            ok = "/Effect/" in section and fields.get("Valid") == "1" and fields.get("Enabled") == "1" and not incompatible
            detail = "%s by %s: %s, Valid=%s, Enabled=%s, realtime=%s" % (
                fields.get("Name") or "(no name)", fields.get("Vendor") or "(no vendor)",
                "an effect" if "/Effect/" in section else "a stub (failed its check)", fields.get("Valid"),
                fields.get("Enabled"), fields.get("EffectRealtime", "-"))
            if incompatible:
                detail += '; Audacity showed "Incompatible plugin(s) found". ' + self.check_process_reason()
            row(check, ok, detail)
            self.registered = ok
        if incompatible:
            place = self.x.place(incompatible)
            if place:  # its "Continue" button
                self.x.click(place[0] + place[2] - 62, place[1] + place[3] - 33)
                time.sleep(1)
        if main:
            self.x.activate(main)
            time.sleep(0.5)
            self.x.key("ctrl+q")
        status = self.wait_exit(30)
        if status is None:
            row("quits after its first start (Ctrl+Q)", False,
                "still running 30 s after Ctrl+Q; windows: %s; %s" % (self.x.names(), self.backtrace(self.audacity)))
            self.audacity.kill()
            self.audacity.wait()
        else:
            row("quits after its first start (Ctrl+Q)", status == 0, "ended with %s" % exit_status(status))

    def check_process_reason(self):
        """Why Audacity's check process refused the module, from its log."""
        text = open(os.path.join(self.x.work, "audacity-first.log"), errors="replace").read()
        lines = [l for l in text.splitlines() if re.search(r"swivelo|signal|abort|segment|assert|error", l, re.I)
                 and "Gdk-CRITICAL" not in l]
        return "Its log: " + (" | ".join(lines[-6:]) if lines else "nothing about it")

    # The trial proper ----------------------------------------------------

    def second_start(self):
        cfg = os.path.join(self.home, ".config", "audacity", "audacity.cfg")
        text = open(cfg).read()
        # A first start that had to be ended leaves projects to recover.
        text = re.sub(r"\[ActiveProjects\]\n(?:[^\[].*\n)*", "", text)
        open(cfg, "w").write(text)
        shutil.rmtree(self.projects, ignore_errors=True)
        os.makedirs(self.projects)
        log("other realtime effects disabled in Audacity's registry (a shorter menu): %s" % (
            self.disable_other_realtime() or "none"))
        self.start_audacity("audacity.log")
        self.pipe = ScriptPipe(self.private_tmp, timeout=60)
        main = self.main_window(30)
        if main:
            self.x.move(main, 0, 0, 1270, 900)
        self.new_tone()
        menus = self.pipe.do("GetInfo: Type=Menus Format=Brief")
        # The trial's own copy of Swivelo: its command names its path.
        commands = re.findall(r'"Swivelo\.\.\."\s+"[^"]*"\s+"([^"]+)"', menus)
        ours = [c for c in commands if self.vst in c]
        self.menu_command = ours[0] if ours else None
        log("Swivelo's menu commands: %s" % commands)
        return main

    def new_tone(self):
        """The project becomes one stereo track of a tone that is the same on
        both channels, all selected."""
        self.pipe.do("SelectAll:")
        self.pipe.do("RemoveTracks:")
        self.pipe.do("NewStereoTrack:")
        self.pipe.do("SelectTime: Start=0 End=4")
        self.pipe.do("Tone: Frequency=440 Amplitude=0.5 Waveform=Sine")
        self.pipe.do("SelectAll:")

    def apply(self):
        check = "applied to a stereo selection, moves the balance from the first 50 ms"
        source = os.path.join(self.work, "tone.wav")
        out = os.path.join(self.work, "applied.wav")
        self.pipe.do("Export2: Filename=%s NumChannels=2" % source)
        self.pipe.do("Swivelo:", timeout=120)
        self.pipe.do("Export2: Filename=%s NumChannels=2" % out)
        self.new_tone()
        rate, left, right = balance.read_stereo(source)
        centred = max(abs(b) for b in balance.balances(left, right, rate // 20))
        rate, left, right = balance.read_stereo(out)
        first = balance.balances(left, right, rate // 100, 0, rate // 20)
        whole = balance.balances(left, right, rate // 20)
        onset = balance.first_panned(left, right)
        moved = onset is not None and onset <= rate // 20 and max(whole) - min(whole) >= 0.2
        row(check, moved and centred < 0.001,
            "a 440 Hz tone the same on both channels (balance %.3f; Audacity's scripted Tone fades out), 4 s at "
            "48 kHz, through Audacity's Effect command: the channels "
            "part at %s; balance per 10 ms over the first 50 ms %s; per 50 ms over 4 s from %+.2f to %+.2f" % (
                centred, "%.1f ms" % (1000.0 * onset / rate) if onset is not None else "no point",
                " ".join("%+.3f" % b for b in first), min(whole), max(whole)))

    def open_dialog(self):
        """Opens the effect's dialog from its menu item; returns its window or
        None. A command that Audacity answers without showing the dialog
        (its menu item can be briefly disabled while the last dialog goes)
        is sent again."""
        for _ in range(3):
            self.pipe.send("%s:" % self.menu_command)
            deadline = time.time() + 20
            while time.time() < deadline:
                found = self.x.find("^Swivelo$")
                if found:
                    return found[0]
                answer = self.pipe.reply(0.3)
                if answer is not None:
                    log("the menu command ended without a dialog: %r" % answer[-200:])
                    time.sleep(1)
                    break
            else:
                return None
        return None

    def close_dialog(self, dialog):
        """Closes the dialog from its window manager's close button; True
        when its menu command then ended."""
        deadline = time.time() + 20
        answer = None
        while answer is None and time.time() < deadline:
            # A dialog that has just been mapped may not yet take the request.
            self.x.close_window(dialog)
            answer = self.pipe.reply(2)
        log("dialog closed: %r; windows now %s" % (answer, self.x.names()))
        return answer is not None

    def editor_in(self, frame, timeout=15):
        """The editor's window inside `frame` once it is shown and painted:
        (editor window, how it was told from the host's windows, image); the
        image is None when it stayed unpainted, the window None when there
        was none."""
        editor, _, how, image = editor_window.editor_in(self.x, frame, self.audacity.pid, timeout)
        return editor, how, image

    def check_editor(self, frame, where, before=""):
        """A row for the editor in `frame`: the editor process's window, at
        its size, painted (`before` says how it came there); returns (the
        window or None, whether the row passed)."""
        check = "the editor opens in %s at 499 x 669, painted" % where
        ok, detail, editor, image = editor_window.judge(self.x, frame, self.audacity.pid, where)
        row(check, ok, "%s%s" % (detail, "; " + before if before else ""))
        return (editor if image is not None else None), ok

    def interact(self, editor, where):
        """About screen, menu, knob and waveform point, each checked on screen."""
        log("%s: the editor at %s" % (where, editor))
        ex, ey = editor.x, editor.y
        grab = lambda: self.x.grab(ex, ey, editor.width, editor.height)  # noqa: E731
        results = []
        before = grab()
        if len(waveform_points(before)) >= 3:
            # The about screen shows at an editor's first opening only.
            after = before
            results.append(("click past the about screen", True, "not shown: the editor opened on its waveform"))
        else:
            self.x.click(ex + ABOUT_SPOT[0], ey + ABOUT_SPOT[1])
            deadline = time.time() + 8
            while True:  # the waveform view draws once it is first shown
                time.sleep(0.5)
                after = grab()
                markers = waveform_points(after)
                if len(markers) >= 3 or time.time() > deadline:
                    break
            about_ok = len(markers) >= 3 and before.changed(after) > 20000
            results.append(("click past the about screen", about_ok, "%d pixels changed, %d waveform points shown" % (
                before.changed(after), len(markers))))

        before = after
        tops = self.x.top_level_ids()
        self.x.click(ex + MODE_MENU[0], ey + MODE_MENU[1])
        popup = None
        deadline = time.time() + 4
        while popup is None and time.time() < deadline:
            for wid in self.x.top_level_ids() - tops:
                p = self.x.place(wid)
                if p and self.x.viewable(wid) and p[2] > 20 and p[3] > 20:
                    popup = (wid, p)
            time.sleep(0.2)
        if popup is None:
            results.append(("menu change", False, "no pop-up menu appeared on a click on the LFO mode menu"))
        else:
            _, (px, py, pw, ph) = popup
            self.x.click(px + pw // 2, py + ph * 3 // 4)  # its second entry, "Fixed"
            time.sleep(1)
            after = grab()
            changed = before.changed(after, KNOB_AREA)
            results.append(("menu change", changed > 50, "pop-up %dx%d, chose its second entry; %d pixels of the "
                            "speed area changed" % (pw, ph, changed)))
            before = after

        # A short drag: the rate stays low enough to be heard as panning.
        self.x.drag(ex + KNOB[0], ey + KNOB[1], ex + KNOB[0], ey + KNOB[1] - 8, steps=4)
        time.sleep(1)
        after = grab()
        changed = before.changed(after, KNOB_VALUE)
        results.append(("knob drag", changed > 20, "%d pixels of the speed value changed" % changed))
        before = after

        points = waveform_points(before)
        near = [p for p in points if abs(p[0] - POINT[0]) <= 10 and abs(p[1] - POINT[1]) <= 10]
        if not near:
            results.append(("point drag", False, "no waveform point near %s (points at %s)" % (POINT, points)))
        else:
            px, py = near[0]
            self.x.drag(ex + px, ey + py, ex + px + 60, ey + py)
            time.sleep(1)
            after = grab()
            gone = not [p for p in waveform_points(after) if abs(p[0] - px) <= 3 and abs(p[1] - py) <= 3]
            # The dragged point is drawn as a point or as a red selection.
            moved = waveform_points(after) + [p[:2] for p in after.find_colour(MARKERS[0], 12, WAVE_AREA)]
            there = [p for p in moved if abs(p[0] - (px + 60)) <= 8 and abs(p[1] - py) <= 8]
            results.append(("point drag", gone and bool(there), "point at (%d, %d) dragged 60 px: %s" % (
                px, py, "now at (%d, %d)" % tuple(there[0][:2]) if there and gone else "did not move")))
            # The curve is a smoothing spline: it passes near its points, not
            # through them. Where it crosses the point's row, it must move
            # with the point, while nothing processes.
            was, now = curve_crossings(before, py), curve_crossings(after, py)
            if was and now:
                shift = min(now, key=lambda x: abs(x - px - 60)) - min(was, key=lambda x: abs(x - px))
                results.append(("the drawn curve follows the point", shift >= 30,
                                "in row %d it moved %+d px (crossings %s, then %s)" % (py, shift, was, now)))
            else:
                results.append(("the drawn curve follows the point", False,
                                "no curve in row %d (crossings %s, then %s)" % (py, was, now)))
        results.append(self.long_drag(ex, ey, grab, where))
        self.x.screenshot(os.path.join(self.work, "after-%s.png" % where.split()[-1].strip("'")))
        ok = all(r[1] for r in results)
        row("in %s: a click past the about screen, a menu change, a knob drag, a point drag the curve follows, a 3 s drag" % where,
            ok,
            "; ".join("%s %s (%s)" % (name, "works" if good else "FAILS", how) for name, good, how in results))
        return ok

    def long_drag(self, ex, ey, grab, where):
        """A point held and moved for 3 s: looked at after 2.5 s, still held."""
        points = waveform_points(grab())
        if not points:
            return ("long drag", False, "no waveform point to hold")
        px, py = min(points, key=lambda p: p[1])
        before = grab()
        self.x.run(["xdotool", "mousemove", str(ex + px), str(ey + py), "sleep", "0.1", "mousedown", "1"])
        held = None
        try:
            for k in range(1, 31):
                self.x.run(["xdotool", "mousemove", str(ex + px + k), str(ey + py)])
                time.sleep(0.1)
                if k == 25:
                    held = grab()
        finally:
            self.x.run(["xdotool", "mouseup", "1"])
        faults = ["%s: %d of %d pixels changed" % (name, before.changed(held, rect), rect[2] * rect[3])
                  for name, rect in STEADY_AREAS if before.changed(held, rect) > rect[2] * rect[3] // 20]
        x0, y0, w, h = INFO_AREA
        text = sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if max(held.pixel(x, y)) < 100)
        if text < 40 or before.changed(held, INFO_AREA) < 40:
            faults.append("the information line: %d text pixels, %d pixels changed from before the drag" % (
                text, before.changed(held, INFO_AREA)))
        if faults:  # what was on screen, kept with the logs
            with open(os.path.join(self.work, "long-drag-%s.ppm" % where.split()[-1].strip("'")), "wb") as f:
                f.write(b"P6 %d %d 255\n" % (held.width, held.height) + held.data)
        return ("a 3 s point drag keeps the controls and shows the read-out", not faults,
                "; ".join(faults) if faults else "after 2.5 s: buttons and menus as before, the information line "
                "shows the position and pan (%d text pixels)" % text)

    def record_playback(self, seconds, start):
        """Starts playback with `start()` and records Audacity's JACK output."""
        env = dict(self.env)
        path = os.path.join(self.work, "played-%d.wav" % int(time.time() * 1000))
        start()
        ports = []
        deadline = time.time() + 10
        while not ports and time.time() < deadline:
            out = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True).stdout
            ports = [p for p in out.split() if p.startswith("PortAudio:out")]
            time.sleep(0.05)
        if len(ports) < 2:
            shot = path.replace(".wav", "-none.png")
            self.x.screenshot(shot)
            names = self.x.names()
            error = self.x.find("^Error$")
            if error:  # "Error opening sound device": let the run go on
                self.x.activate(error[0])
                self.x.key("Return")
            return None, "Audacity opened no JACK output within 10 s (windows: %s; %s)" % (names, shot)
        subprocess.run(["timeout", str(seconds + 10), "jack_rec", "-f", path, "-d", str(seconds), ports[0], ports[1]],
                       env=env, capture_output=True)
        if not os.path.exists(path):
            return None, "nothing recorded"
        return path, "%s and %s" % (ports[0], ports[1])

    def check_recording(self, check, path, how):
        if path is None:
            row(check, False, how)
            return
        rate, left, right = balance.read_stereo(path)
        level = balance.level_db(left, right)
        sound = [b for b, i in zip(balance.balances(left, right, rate // 20), range(10**6))
                 if max(abs(x) for x in left[i * (rate // 20) : (i + 1) * (rate // 20)] + right[
                     i * (rate // 20) : (i + 1) * (rate // 20)]) > 0.01]
        moving = len(sound) >= 4 and max(sound) - min(sound) >= 0.1
        row(check, level > -30 and moving, "recorded %s from JACK: level %.1f dB, balance per 50 ms from %+.2f to "
            "%+.2f" % (how, level, min(sound) if sound else 0, max(sound) if sound else 0))

    def modal_dialog(self):
        dialog = self.open_dialog()
        if dialog is None:
            row("the editor opens in the modal effect dialog at 499 x 669, painted", False,
                "no dialog titled Swivelo within 20 s; windows: %s" % self.x.names())
            return False
        editor, shown = self.check_editor(dialog, "the modal effect dialog")
        place = self.x.place(dialog)
        # "Preview", in the bar above the editor, with the default program.
        path, how = self.record_playback(2, lambda: self.x.click(place[0] + place[2] - 150, place[1] + 21))
        self.check_recording("Preview in the effect dialog plays the selection through Swivelo", path, how)
        time.sleep(3)  # the rest of the preview
        worked = self.interact(editor, "the modal effect dialog") if editor else False
        self.x.screenshot(os.path.join(self.work, "audacity-dialog.png"))
        # The picture for the documentation: only of an editor whose rows
        # passed.
        if self.picture_path and shown and worked:
            shutil.copy(os.path.join(self.work, "audacity-dialog.png"), self.picture_path)
        return self.close_dialog(dialog)

    def reopen(self, times):
        check = "closing and reopening the effect dialog %d times" % times
        opened = painted = sized = closed = 0
        sizes = set()
        editors = []  # the editor processes of Audacity's after each opening
        first_sizes = []  # openings where the editor was first painted at another size
        unreaped = set()  # editor processes of Audacity's that ended and were not reaped
        for n in range(1, times + 1):
            dialog = self.open_dialog()
            if dialog is None:
                shot = os.path.join(self.work, "reopen-%d.png" % n)
                self.x.screenshot(shot)
                row(check, False, "opening %d: no dialog within 20 s; windows: %s (%s)" % (n, self.x.names(), shot))
                return
            opened += 1
            editor, how, image = self.editor_in(dialog, timeout=10)
            editors.append(editor_window.editor_processes(self.audacity.pid))
            unreaped |= set(editor_window.zombies(editors[-1]))
            if "FIRST painted" in how:
                first_sizes.append("opening %d: %s" % (n, how[how.index("FIRST painted"):]))
            painted += image is not None
            if editor:
                sizes.add("%dx%d" % (editor.width, editor.height))
                sized += (editor.width, editor.height) == EDITOR_SIZE
            if not self.close_dialog(dialog):
                row(check, False, "closing %d: the dialog's command did not end within 20 s; windows: %s" % (
                    n, self.x.names()))
                return
            closed += 1
        # One editor process per effect instance: closing and reopening
        # neither piles processes up nor leaves unreaped ones.
        counts = [len(e) for e in editors]
        left = sorted({p for e in editors for p in e})
        # Only the host's own children named as the editor: a pid of the
        # run may belong to another process by now.
        unreaped = sorted(unreaped | set(editor_window.zombies(editor_window.editor_processes(self.audacity.pid))))
        row(check, opened == painted == sized == closed == times and max(counts) <= counts[0] and not unreaped,
            "%d opened, %d with a painted editor, %d at 499x669 (sizes seen: %s; %s), %d closed; editor processes "
            "while open: %s (%d different over the run), unreaped: %s" % (
                opened, painted, sized, ", ".join(sorted(sizes)) or "none",
                "painted first at another size for a moment: " + "; ".join(first_sizes) if first_sizes
                else "none painted first at another size", closed,
                ", ".join(str(c) for c in sorted(set(counts))), len(left), unreaped or "none"))

    def realtime(self, main):
        where = "the realtime effect panel's window"
        check = "the editor opens in %s at 499 x 669, painted" % where
        self.pipe.do("AddRealtimeEffects:")
        time.sleep(1)
        place = self.x.place(main)
        # "Add effect" in the panel: it opens a menu of makers, each with
        # its realtime effects.
        add = (place[0] + 127, place[1] + 153)
        try:
            added, how = self.add_swivelo(add)
        except Exception as error:  # the accessibility bus went wrong
            added, how = False, "reading the panel's menu failed: %s: %s" % (type(error).__name__, error)
        if not added:
            shot = os.path.join(self.work, "realtime-not-added.png")
            self.x.screenshot(shot)
            self.x.key("Escape")
            row(check, "TRIAL", "the trial could not add Swivelo through the panel's menu, so nothing of Swivelo's "
                "was tried: %s (%s)" % (how, shot))
            return
        log(how)
        self.x.click(add[0] + 5, add[1] + 10)  # the added effect's name opens its window
        window = self.x.wait_for("^Swivelo - ", 10)
        if window is None:
            shot = os.path.join(self.work, "realtime-no-window.png")
            self.x.screenshot(shot)
            row(check, False, "%s; then no window titled Swivelo - <track> from the panel's entry; windows: %s (%s)" % (
                how, self.x.names(), shot))
            return
        editor, _ = self.check_editor(window, where, how)
        # Play answers when the playback has ended.
        path, how = self.record_playback(2, lambda: self.pipe.send("Play:"))
        self.pipe.reply(30)
        self.check_recording("playback through the realtime Swivelo", path, how)
        if editor:
            self.interact(editor, where)
        self.x.close_window(window)
        time.sleep(1)

    def add_swivelo(self, add):
        """Adds Swivelo to the track from the panel's menu, chosen by the
        names the menu shows (its maker's entry, then its own), and checks
        that the track then holds Swivelo alone. Returns (True, what was
        done) or (False, why not)."""
        entry = self.registry_entry()
        if entry is None:
            return False, "no registry entry for Swivelo"
        name, maker = entry[1].get("Name", "Swivelo"), entry[1].get("Vendor", "")
        reader = MenuReader(self.bus, "audacity")
        self.x.click(*add)
        menu = None
        deadline = time.time() + 5
        while menu is None and time.time() < deadline:
            time.sleep(0.3)
            menu = reader.shown_menu()
        if menu is None:
            if reader.app() is None:
                return False, "Audacity is not on the accessibility bus, so its menus cannot be read"
            return False, "no menu from the panel's Add effect button"
        self.x.screenshot(os.path.join(self.work, "realtime-menu.png"))
        shown = "the menu showed %s" % menu
        makers = [e for e in menu if e.submenu and e.name == maker]
        if len(makers) != 1 or makers[0].children.count(name) != 1:
            return False, "the menu has no single entry %s under %s; %s" % (name, maker, shown)
        # Submenus open under the pointer after a moment, or with the Right key.
        x, y, w, h = reader.place(makers[0].accessible) or (0, 0, 0, 0)
        self.x.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)])
        place = reader.shown_child(makers[0], name, 2)
        if place is None:
            self.x.key("Right")
            place = reader.shown_child(makers[0], name, 3)
        if place is None:
            return False, "%s's submenu did not show %s; %s" % (maker, name, shown)
        self.x.click(place[0] + place[2] // 2, place[1] + place[3] // 2)
        time.sleep(1.5)
        held = self.realtime_effects()
        if held != [self.menu_command]:
            return False, "after choosing %s > %s the track holds %s, not Swivelo alone (%s); %s" % (
                maker, name, held or "no realtime effect", self.menu_command, shown)
        return True, "chose %s > %s by the names the menu shows, among %d entries; the track then holds Swivelo " \
            "alone (a saved copy of the project)" % (maker, name, len(menu))

    def realtime_effects(self):
        """The realtime effects on the track as Audacity holds them: the
        plug-in identifiers in a saved copy of the project (its document is
        a binary form of its XML, with strings in UTF-32)."""
        path = os.path.join(self.work, "realtime-check.aup3")
        if os.path.exists(path):
            os.remove(path)
        self.pipe.do("SaveCopy: Filename=%s" % path, timeout=60)
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        try:
            docs = [d for (d,) in db.execute("SELECT doc FROM project") if d]
        finally:
            db.close()
        ids = []
        prefix = "Effect_".encode("utf-32-le")
        for doc in docs:
            at = doc.find(prefix)
            while at >= 0:
                end = at
                while end + 4 <= len(doc) and doc[end + 1 : end + 4] == b"\0\0\0" and 32 <= doc[end] < 127:
                    end += 4
                ids.append(doc[at:end].decode("utf-32-le"))
                at = doc.find(prefix, end)
        return ids

    def disable_other_realtime(self):
        """Disables, in Audacity's registry, every enabled effect that its
        realtime panel may list, other than the trial's copy of Swivelo: a
        shorter menu (Swivelo is chosen by its names all the same). Audacity
        writes EffectRealtime as "0" (never), "1", or "00" (realtime since
        3.2, as for LADSPA effects), and takes every value but "0" for
        realtime; so does this. Returns the names disabled."""
        path = os.path.join(self.home, ".config", "audacity", "pluginregistry.cfg")
        lines = open(path, errors="replace").read().split("\n")
        disabled, start = [], None

        def settle(first, last):
            fields = dict(l.split("=", 1) for l in lines[first:last] if "=" in l)
            ours = fields.get("Path", "").startswith(self.vst + "/")
            if "EffectRealtime" in fields and fields["EffectRealtime"] != "0" and fields.get("Enabled") == "1" and \
                    not ours:
                for k in range(first, last):
                    if lines[k] == "Enabled=1":
                        lines[k] = "Enabled=0"
                disabled.append(fields.get("Name") or fields.get("Path", "?"))

        for i, line in enumerate(lines + ["["]):
            if line.startswith("["):
                if start is not None:
                    settle(start, i)
                start = i
        open(path, "w").write("\n".join(lines))
        return disabled

    def quit(self):
        check = "quitting (File, Exit) ends Audacity with status 0 and its editor processes with it"
        self.pipe.do("SaveProject2: Filename=%s" % os.path.join(self.work, "trial.aup3"), timeout=60)
        editors = editor_window.editor_processes(self.audacity.pid)
        self.pipe.send("Exit:")
        status = self.wait_exit(30)
        if status is None:
            row(check, False, "still running 30 s after Exit; windows: %s; backtrace:\n%s" % (
                self.x.names(), self.backtrace(self.audacity)))
            return
        deadline = time.time() + 5
        while editor_window.alive(editors) and time.time() < deadline:
            time.sleep(0.1)
        left = editor_window.alive(editors)
        row(check, status == 0 and not left, "ended with %s; its editor processes %s: %s" % (
            exit_status(status), editors or "(none)", "still running %s" % left if left else "ended"))


def main():
    # The caller's time-out ends the run with SIGTERM: clean up all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    vst, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    picture = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    trial = Trial(vst, work, picture)
    try:
        trial.first_start()
        if not trial.registered:
            row("the trial proper (second start)", False, "Swivelo is not registered as a valid effect")
            return
        main_window = trial.second_start()
        if trial.menu_command is None:
            row("the trial proper (second start)", False, "the trial's copy of Swivelo (in %s) is not in Audacity's "
                "Effect menu" % trial.vst)
            return
        trial.apply()
        if trial.modal_dialog():
            trial.reopen(20)
        trial.realtime(main_window)
        trial.quit()
    except Exception as error:  # a step that broke: its reason is the row
        ended = trial.audacity.poll() if trial.audacity else None
        row("the trial went on to its end", False, "%s: %s%s" % (
            type(error).__name__, error, "; Audacity had ended with %s" % exit_status(ended) if ended is not None
            else ""))
    finally:
        if trial.audacity and trial.audacity.poll() is None:
            trial.audacity.kill()
        trial.bus.close()
        trial.x.close()


if __name__ == "__main__":
    main()
