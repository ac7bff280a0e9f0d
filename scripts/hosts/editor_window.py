#!/usr/bin/env python3
"""Swivelo's editor inside a host's window, as the host trials judge it.

The editor runs in a process of its own (swivelo-editor, started by the
effect when the host opens the editor) and puts an X window of its own into
the window that the host handed over. So the editor, seen from outside, is
a window below the host's window whose owning client is a swivelo-editor
process that serves the host's process: its _NET_WM_PID, which the
editor's toolkit sets on its windows, names it; where that is missing, the
window's class does. The effect starts the editor detached (it is not the
host's child), and names the host on the editor's command line
(--parent-pid), so the editor process is found by that.

As a program (for the shell trials):
    editor_window.py WINDOW HOST_PID [SHOT.png]
prints "PASS<tab>detail" or "FAIL<tab>detail" for "the editor is in WINDOW,
499 x 669, painted, owned by an editor process of HOST_PID", and saves the
editor's pixels to SHOT.png when given."""
import os
import re
import subprocess
import sys
import time

EDITOR_PROGRAM = "swivelo-editor"
EDITOR_SIZE = (499, 669)
# Places inside the editor (its own pixels): a spot on the about screen away
# from its update link, the LFO mode menu, the speed knob (shown while the
# LFO Type is Fixed), its area and its value, and the waveform view.
ABOUT_SPOT = (250, 150)
MODE_MENU = (380, 312)
KNOB = (381, 344)
KNOB_AREA = (355, 325, 55, 60)
KNOB_VALUE = (355, 368, 55, 17)
WAVE_AREA = (20, 24, 272, 610)
# The waveform points' outlines: red while the effect runs, grey while the
# host keeps it suspended (as after a preview).
MARKERS = ((0xD1, 0x7B, 0x7B), (0xBE, 0xBE, 0xBE))


def waveform_points(image):
    """The waveform points drawn in an image of the editor."""
    points = []
    for colour in MARKERS:
        points += image.find_squares(colour, 6, WAVE_AREA)
    return points


def processes():
    """{pid: (name, parent pid)} of the machine's processes."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = open("/proc/%s/stat" % entry).read()
        except OSError:
            continue
        # "pid (name) state ppid ...": the name may hold spaces or parentheses.
        name = stat[stat.find("(") + 1 : stat.rfind(")")]
        fields = stat[stat.rfind(")") + 2 :].split()
        if len(fields) > 1:
            found[int(entry)] = (name, int(fields[1]))
    return found


def descendants(pid, table=None):
    """Every process below `pid`."""
    table = table if table is not None else processes()
    below, frontier = set(), {pid}
    while frontier:
        frontier = {p for p, (_, parent) in table.items() if parent in frontier} - below
        below |= frontier
    return below


def served_host(pid):
    """The host process an editor process serves (its --parent-pid), or None."""
    try:
        arguments = open("/proc/%d/cmdline" % pid, "rb").read().split(b"\0")
    except OSError:
        return None
    for i, argument in enumerate(arguments[:-1]):
        if argument == b"--parent-pid" and arguments[i + 1].isdigit():
            return int(arguments[i + 1])
    return None


def editor_processes(host_pid):
    """The pids of the editor processes that serve the host's process (or
    one of its own children, such as a plug-in bridge)."""
    table = processes()
    hosts = descendants(host_pid, table) | {host_pid}
    return sorted(p for p, (name, _) in table.items() if name == EDITOR_PROGRAM and served_host(p) in hosts)


def editor_state(pid):
    """The state letter of an editor process (R, S, Z, ...), or None when
    the pid is gone or now names another program."""
    try:
        stat = open("/proc/%d/stat" % pid).read()
    except OSError:
        return None
    if stat[stat.find("(") + 1 : stat.rfind(")")] != EDITOR_PROGRAM:
        return None
    fields = stat[stat.rfind(")") + 2 :].split()
    return fields[0] if fields else None


def zombies(pids):
    """Those of `pids` that are editor processes that ended but were not
    reaped."""
    return [pid for pid in pids if editor_state(pid) == "Z"]


def alive(pids):
    """Those of `pids` that are editor processes still running."""
    return [pid for pid in pids if editor_state(pid) not in (None, "Z")]


def window_pid(session, wid):
    out = session.run(["xprop", "-id", str(wid), "_NET_WM_PID"])
    m = re.search(r"=\s*(\d+)", out)
    return int(m.group(1)) if m else None


def find_editor(session, frame, host_pid):
    """The editor's window below `frame`: (window, pid of its process or
    None, how it was told). None when no window below `frame` is the
    editor process's."""
    editors = set(editor_processes(host_pid))
    table = processes()
    best = None
    for w in session.tree(frame):
        pid = window_pid(session, w.wid)
        if pid is not None and table.get(pid, ("",))[0] == EDITOR_PROGRAM:
            how = "_NET_WM_PID %d, a %s%s" % (pid, EDITOR_PROGRAM, " started by the host" if pid in editors
                                               else " NOT started by the host's process")
            candidate = (w, pid if pid in editors else None, how)
        elif EDITOR_PROGRAM in w.wm_class.lower().replace("_", "-"):
            how = "class %s (no _NET_WM_PID); the host's editor processes: %s" % (w.wm_class, sorted(editors))
            candidate = (w, next(iter(editors)) if len(editors) == 1 else None, how)
        else:
            continue
        # The outermost window of the editor's is the one put into the host's.
        if best is None or candidate[0].depth < best[0].depth:
            best = candidate
    return best


def editor_in(session, frame, host_pid, timeout=15):
    """Waits for the editor below `frame` to be shown and painted: (window,
    pid, how, image); image None when it stayed unpainted, window None when
    there was none. An editor first painted at another size is given 2 s to
    reach its own; `how` then says what was seen first."""
    deadline = time.time() + timeout
    found = None
    while time.time() < deadline:
        found = find_editor(session, frame, host_pid)
        if found and session.viewable(found[0].wid):
            w = found[0]
            image = session.grab(w.x, w.y, w.width, w.height)
            if image.width and image.colours() > 16 and image.dominant_share() < 0.9:
                if (w.width, w.height) == EDITOR_SIZE:
                    return found + (image,)
                return settle(session, frame, host_pid, found, image)
        time.sleep(0.3)
    if found is None:
        return None, None, "no window of %s below the host's window 0x%x; its windows: %s; the host's editor " \
            "processes: %s" % (EDITOR_PROGRAM, frame, session.tree(frame)[:8], editor_processes(host_pid)), None
    return found + (None,)


def settle(session, frame, host_pid, found, image):
    """An editor painted at another size than its own: the same, once it
    has its size (within 2 s), with what was seen first in `how`."""
    first, start = found[0], time.time()
    while time.time() - start < 2:
        again = find_editor(session, frame, host_pid)
        if again and (again[0].width, again[0].height) == EDITOR_SIZE and session.viewable(again[0].wid):
            w = again[0]
            settled = session.grab(w.x, w.y, w.width, w.height)
            if settled.width and settled.colours() > 16:
                return again[:2] + ("%s; FIRST painted at %dx%d, its own size %.2f s later" % (
                    again[2], first.width, first.height, time.time() - start), settled)
        time.sleep(0.02)
    return found[:2] + ("%s; painted at %dx%d and still so 2 s later" % (found[2], first.width, first.height), image)


def judge(session, frame, host_pid, where):
    """(ok, detail, window, image) for "the editor shows in `where` at its
    size, painted, as a window of an editor process of the host's"."""
    window, pid, how, image = editor_in(session, frame, host_pid)
    if window is None:
        return False, how, None, None
    outer = session.place(frame)
    detail = "the editor process's window 0x%x %dx%d (%s) inside %s 0x%x %s" % (
        window.wid, window.width, window.height, how, where, frame,
        "%dx%d" % outer[2:] if outer else "(gone)")
    if image is None:
        detail += ", not painted (one colour) within 15 s"
    else:
        detail += ", %d colours" % image.colours()
    ok = (window.width, window.height) == EDITOR_SIZE and pid is not None and image is not None
    return ok, detail, window, image


def main():
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from xsession import XSession  # noqa: E402

    frame, host_pid = int(sys.argv[1], 0), int(sys.argv[2])
    session = XSession.on_display(os.environ["DISPLAY"])
    ok, detail, window, image = judge(session, frame, host_pid, "the host's window")
    if window is not None and image is not None and len(sys.argv) > 3:
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (
            window.width, window.height, window.x, window.y), "+repage", sys.argv[3]], capture_output=True)
    print("%s\t%s" % ("PASS" if ok else "FAIL", " ".join(detail.split())))


if __name__ == "__main__":
    main()
