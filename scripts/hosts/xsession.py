"""An X display for a host trial, and what a person does on it.

`XSession` starts a private Xvfb (and, when asked, a light window manager),
finds windows by name, reads their place and their window tree, grabs their
pixels, and moves the pointer and types through XTest (xdotool). Every
process it starts is ended by its process id when the session closes."""
import os
import re
import signal
import subprocess
import time


class Image:
    """Pixels of a screen rectangle, 8-bit RGB, row by row."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i : i + 3])

    def colours(self):
        return len({self.data[i : i + 3] for i in range(0, len(self.data), 3)})

    def dominant_share(self):
        """The share of the pixels that have the most common colour."""
        counts = {}
        for i in range(0, len(self.data), 3):
            key = self.data[i : i + 3]
            counts[key] = counts.get(key, 0) + 1
        return max(counts.values()) / max(1, self.width * self.height)

    def changed(self, other, rect=None):
        """How many pixels of `rect` (x, y, w, h; all when None) differ."""
        x0, y0, w, h = rect if rect else (0, 0, self.width, self.height)
        count = 0
        for y in range(y0, min(y0 + h, self.height)):
            a = 3 * (y * self.width + x0)
            b = 3 * (y * self.width + min(x0 + w, self.width))
            if self.data[a:b] != other.data[a:b]:
                row_a, row_b = self.data[a:b], other.data[a:b]
                count += sum(1 for i in range(0, len(row_a), 3) if row_a[i : i + 3] != row_b[i : i + 3])
        return count

    def find_squares(self, rgb, tolerance, rect=None, size=5):
        """Centres of small square outlines of a colour (`size` pixels a
        side): a full top row and right column of it around a centre of
        another colour, which a drawn curve does not make."""
        x0, y0, w, h = rect if rect else (0, 0, self.width, self.height)
        near = lambda x, y: all(abs(self.pixel(x, y)[k] - rgb[k]) <= tolerance for k in range(3))  # noqa: E731
        found = []
        for y in range(y0, min(y0 + h, self.height - size)):
            for x in range(x0, min(x0 + w, self.width - size)):
                if not near(x, y) or near(x + size // 2, y + size // 2):
                    continue
                if all(near(x + i, y) for i in range(size)) and all(near(x + size - 1, y + i) for i in range(size)):
                    centre = (x + size // 2, y + size // 2)
                    if not any(abs(c[0] - centre[0]) <= 2 and abs(c[1] - centre[1]) <= 2 for c in found):
                        found.append(centre)
        return found

    def find_colour(self, rgb, tolerance, rect=None):
        """Centres of the groups of pixels within `tolerance` of `rgb`."""
        x0, y0, w, h = rect if rect else (0, 0, self.width, self.height)
        hits = []
        for y in range(y0, min(y0 + h, self.height)):
            for x in range(x0, min(x0 + w, self.width)):
                p = self.pixel(x, y)
                if all(abs(p[k] - rgb[k]) <= tolerance for k in range(3)):
                    hits.append((x, y))
        groups = []
        for x, y in hits:
            for g in groups:
                if abs(g[0] - x) <= 4 and abs(g[1] - y) <= 4:
                    g[2].append((x, y))
                    break
            else:
                groups.append([x, y, [(x, y)]])
        centres = []
        for g in groups:
            xs = [p[0] for p in g[2]]
            ys = [p[1] for p in g[2]]
            centres.append(((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2, len(g[2])))
        return centres


class Window:
    """A window of the tree: id, class (empty when none), size, place on screen."""

    def __init__(self, wid, depth, wm_class, width, height, x, y):
        self.wid = wid
        self.depth = depth
        self.wm_class = wm_class
        self.width = width
        self.height = height
        self.x = x
        self.y = y

    def __repr__(self):
        return "0x%x %dx%d+%d+%d%s" % (self.wid, self.width, self.height, self.x, self.y,
                                       " (%s)" % self.wm_class if self.wm_class else "")


class XSession:
    def __init__(self, work, window_manager=False, size="1280x1024x24"):
        self.work = work
        # The processes of the trial, ended when the session closes: only
        # those not reaped yet are signalled (a reaped one's pid may name
        # another process by then).
        self.processes = []
        self.jack_servers = {}
        os.makedirs(work, exist_ok=True)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
                                pass_fds=(write_end,), stdout=open(os.path.join(work, "xvfb.log"), "w"),
                                stderr=subprocess.STDOUT, start_new_session=True)
        os.close(write_end)
        self.processes.append(xvfb)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise RuntimeError("Xvfb gave no display")
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        if window_manager:
            self.start(["openbox"], "openbox.log")
            deadline = time.time() + 10
            while time.time() < deadline and "_NET_SUPPORTING_WM_CHECK" not in self.run(["xprop", "-root"]):
                time.sleep(0.2)

    @classmethod
    def on_display(cls, display):
        """A session on a display that someone else started (and ends)."""
        session = cls.__new__(cls)
        session.work = os.getcwd()
        session.processes = []
        session.jack_servers = {}
        session.display = display
        session.env = dict(os.environ, DISPLAY=display)
        return session

    def start(self, argv, log, env=None):
        """Starts a process of the trial; it is ended when the session closes."""
        process = subprocess.Popen(argv, env=env or self.env, stdout=open(os.path.join(self.work, log), "w"),
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(process)
        return process

    def start_jack(self, name, env):
        """A JACK server on its dummy backend (no sound card needed), ready
        for clients, started again when it does not come up in time. JACK
        keeps at most 8 servers of a user in a registry and reclaims the
        entry of a server that died only for a new server of the same name:
        trials use fixed names. Returns what happened."""
        for attempt in range(3):
            jack = self.start(["jackd", "-n", name, "-d", "dummy", "-r", "48000", "-p", "1024"],
                              "jackd-%d.log" % attempt, env=env)
            waited = subprocess.run(["jack_wait", "-w", "-t", "20"], env=dict(env, JACK_DEFAULT_SERVER=name),
                                    capture_output=True, text=True)
            if waited.returncode == 0:
                self.jack_servers[name] = jack
                return "server %s up (start %d)" % (name, attempt + 1)
            jack.kill()
            jack.wait()
        return "server %s did not come up in 3 starts" % name

    def stop_jack(self, name):
        """Ends the JACK server of that name that this session started, and
        waits for it to leave its registry (so that a new one may take the
        name)."""
        jack = self.jack_servers.pop(name, None)
        if jack is None or jack.poll() is not None:
            return
        jack.terminate()
        try:
            jack.wait(10)
        except subprocess.TimeoutExpired:
            jack.kill()
            jack.wait()

    def close(self):
        running = [p for p in reversed(self.processes) if p.poll() is None]
        for process in running:
            process.terminate()
        # A JACK server killed before it has left its registry fills it.
        deadline = time.time() + 5
        while time.time() < deadline and any(p.poll() is None for p in running):
            time.sleep(0.1)
        for process in running:
            if process.poll() is None:
                process.kill()
                process.wait()

    def run(self, argv, timeout=20):
        try:
            return subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=timeout).stdout
        except subprocess.TimeoutExpired:
            return ""

    # Windows -------------------------------------------------------------

    def find(self, name_pattern):
        """Visible windows whose name matches the regular expression."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern])
        return [int(w) for w in out.split()]

    def wait_for(self, name_pattern, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.find(name_pattern)
            if found:
                return found[0]
            time.sleep(0.2)
        return None

    def names(self):
        """Names of the visible named windows (for reports)."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "."])
        names = []
        for wid in out.split():
            name = self.run(["xdotool", "getwindowname", wid]).strip()
            if name:
                names.append(name)
        return names

    def place(self, wid):
        """(x, y, width, height) of a window on the screen, or None."""
        out = self.run(["xwininfo", "-id", str(wid)])
        values = {}
        for key, field in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("w", "Width"),
                           ("h", "Height")):
            m = re.search(r"%s:\s+(-?\d+)" % field, out)
            if not m:
                return None
            values[key] = int(m.group(1))
        return values["x"], values["y"], values["w"], values["h"]

    def viewable(self, wid):
        return "IsViewable" in self.run(["xwininfo", "-id", str(wid)])

    def tree(self, wid):
        """Every window below `wid`, depth first, with its depth (children 1)."""
        out = self.run(["xwininfo", "-id", str(wid), "-tree"])
        windows = []
        for line in out.splitlines():
            m = re.match(r"^(\s+)(0x[0-9a-f]+) .*?: \((.*)\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)",
                         line)
            if m:
                depth = (len(m.group(1)) - 5) // 3 + 1
                windows.append(Window(int(m.group(2), 16), depth, m.group(3).strip(), int(m.group(4)),
                                      int(m.group(5)), int(m.group(6)), int(m.group(7))))
        return windows

    def top_level_ids(self):
        out = self.run(["xwininfo", "-root", "-children"])
        return {int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)}

    def close_window(self, wid):
        """Asks the window manager to close the window, as its close button does."""
        self.run(["wmctrl", "-i", "-c", "0x%x" % wid])

    def move(self, wid, x, y, width, height):
        self.run(["wmctrl", "-i", "-r", "0x%x" % wid, "-e", "0,%d,%d,%d,%d" % (x, y, width, height)])

    # Pixels --------------------------------------------------------------

    def grab(self, x, y, width, height):
        out = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
                              "-depth", "8", "ppm:-"], env=self.env, capture_output=True, timeout=30).stdout
        tokens = []
        pos = 0
        while len(tokens) < 4 and pos < len(out):
            m = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(out, pos)
            if not m:
                break
            tokens.append(m.group(2))
            pos = m.end()
        if len(tokens) < 4 or tokens[0] != b"P6":
            return Image(0, 0, b"")
        w, h = int(tokens[1]), int(tokens[2])
        return Image(w, h, out[pos + 1 : pos + 1 + 3 * w * h])

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, capture_output=True, timeout=30)

    # Pointer and keys ----------------------------------------------------

    def click(self, x, y, button=1):
        self.run(["xdotool", "mousemove", str(x), str(y), "sleep", "0.1", "click", str(button)])

    def drag(self, x0, y0, x1, y1, steps=8):
        args = ["xdotool", "mousemove", str(x0), str(y0), "sleep", "0.1", "mousedown", "1"]
        for k in range(1, steps + 1):
            args += ["sleep", "0.05", "mousemove", str(x0 + (x1 - x0) * k // steps), str(y0 + (y1 - y0) * k // steps)]
        args += ["sleep", "0.1", "mouseup", "1"]
        self.run(args)

    def key(self, *keys):
        for k in keys:
            self.run(["xdotool", "key", k])
            time.sleep(0.25)

    def activate(self, wid):
        self.run(["wmctrl", "-i", "-a", "0x%x" % wid])


def exit_status(status):
    """Popen's return code as words: a status, or the signal that ended it."""
    if status is None:
        return "no end (still running)"
    if status < 0:
        try:
            return "signal %s (%d)" % (signal.Signals(-status).name, -status)
        except ValueError:
            return "signal %d" % -status
    return "status %d" % status


def private_tmp_command(argv, private_tmp):
    """`argv` run with `private_tmp` mounted on /tmp in a mount namespace of
    its own, so that fixed names under /tmp (a host's pipes) are its alone."""
    inner = "mount --rbind %s /tmp && exec %s" % (private_tmp, " ".join("'%s'" % a for a in argv))
    return ["unshare", "--mount", "--propagation", "private", "sh", "-c", inner]
