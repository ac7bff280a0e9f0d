#!/usr/bin/env python3
"""Whether a fault that ended Ardour in a run with Swivelo is Ardour's own.

Ardour 7.3 ends by faults of its own: glibc aborts on its damaged heap
("corrupted size vs. prev_size", "double free or corruption"), or it takes
a segmentation fault. The damage is done early and shows wherever the next
allocation trips on it, so the same fault comes in one step in one run and
in another step in the next. The runs of the same steps without Swivelo (a
stand-in effect of as many parameters in its place) show a fault to be
Ardour's own when one of them ends
  - in the same step, by any fault; or
  - in any step, the same way: the same signal (or status, or hang), or the
    same fault line in Ardour's log.
A fault that no run without Swivelo shows stays Swivelo's.

Only recorded runs are judged here, so it is tested without Ardour
(test_ardour_faults.py).

As a program (for the shell trials):
    ardour_faults.py shared LOG LOG
prints the first fault line that the two logs share, and ends with status 1
when they share none."""
import re
import sys
from collections import namedtuple

# What a process's runtime prints as it ends it: glibc's heap checks
# ("corrupted size vs. prev_size", "double free or corruption (!prev)",
# "free(): invalid pointer", "malloc_consolidate(): invalid chunk size"),
# its fortify checks ("*** stack smashing detected ***: terminated"),
# failed assertions and uncaught C++ exceptions.
FAULT_LINE = re.compile(r"corrupted .*|double free.*|\w*(?:free|malloc|realloc|memalign|munmap_chunk|consolidate|"
                        r"tcache\w*)\(\): .*|\*\*\* .* \*\*\*.*|.*Assertion `.*' failed.*|terminate called .*")
# Addresses differ from run to run; the fault does not.
ADDRESS = re.compile(r"0x[0-9a-fA-F]+")

# How a run ended by a fault: the step it was in (a key of the step words
# that `judge` is given), how it ended in words ("signal SIGABRT (6)",
# "status 1", "no end (still running)"), and the fault lines of its log.
Fault = namedtuple("Fault", "step end lines")
# A run without Swivelo: the fault that ended it (None when it went through
# its steps), what was seen, and whether it got going at all (one that did
# not, say Ardour's start-up showed a window the trial does not know,
# compares nothing).
Run = namedtuple("Run", "fault seen started", defaults=(True,))


def fault_lines(log):
    """The fault lines of a log's text, each once, in their order."""
    found = []
    for line in log.splitlines():
        m = FAULT_LINE.search(line)
        if m:
            text = ADDRESS.sub("0x...", " ".join(m.group(0).split()))
            if text not in found:
                found.append(text)
    return tuple(found)


def same_way(with_swivelo, fault):
    """What makes `fault`, of a run without Swivelo, the fault that ended
    the run with Swivelo: a list of words, empty when nothing does."""
    if fault is None:
        return []
    why = []
    if fault.step == with_swivelo.step:
        why.append("the same step")
    if fault.end == with_swivelo.end:
        why.append("the same signal" if fault.end.startswith("signal") else "the same end")
    why += ["the same line in its log, \"%s\"" % line for line in with_swivelo.lines if line in fault.lines][:1]
    return why


def ended(fault, words):
    """How a run ended, in words, with its log's fault lines."""
    log = ", its log saying %s" % " | ".join('"%s"' % line for line in fault.lines) if fault.lines else ""
    return "%s in %s%s" % (fault.end, words[fault.step], log)


def judge(with_swivelo, runs, tries, words):
    """The verdict of the runs without Swivelo (`runs`, of up to `tries`,
    the last one possibly the evidence that ended them) on the fault that
    ended the run with Swivelo: (the result of Swivelo's row, HOST or FAIL;
    the result of the comparison's own row; its text, which Swivelo's row
    quotes). The comparison's row is HOST when Ardour ended by a fault
    without Swivelo, whichever, PASS when it went through every run,
    TRIAL when a run did not get going. `words` names the steps."""
    theirs = ended(with_swivelo, words)
    faulted = []
    for number, run in enumerate(runs, 1):
        if not run.started:
            before = " (before it: %s)" % "; ".join(
                "run %d ended with %s" % (n, ended(r.fault, words)) for n, r in faulted) if faulted else ""
            return "FAIL", "TRIAL", "run %d without Swivelo did not get going, so nothing was compared%s: %s" % (
                number, before, run.seen)
        why = same_way(with_swivelo, run.fault)
        if why:
            return "HOST", "HOST", "in run %d of %d without Swivelo Ardour ended with %s: %s as with Swivelo (%s); " \
                "that run: %s" % (number, tries, ended(run.fault, words), " and ".join(why), theirs, run.seen)
        if run.fault:
            faulted.append((number, run))
    steps = words[with_swivelo.step]
    if not faulted:
        return "FAIL", "PASS", "without Swivelo Ardour went through %s cleanly in all %d runs (with Swivelo: %s); " \
            "the last run: %s" % (steps, len(runs), theirs, runs[-1].seen if runs else "none")
    through = [n for n in range(1, len(runs) + 1) if n not in dict(faulted)]
    return "FAIL", "HOST", "without Swivelo Ardour ended by a fault in %d of %d runs, never the way it did with " \
        "Swivelo (%s): %s%s" % (
            len(faulted), len(runs), theirs,
            "; ".join("run %d ended with %s: %s" % (n, ended(r.fault, words), r.seen) for n, r in faulted),
            "; run%s %s went through %s" % ("s" if len(through) > 1 else "", ", ".join(map(str, through)), steps)
            if through else "")


def main(argv):
    if len(argv) == 4 and argv[1] == "shared":
        with open(argv[2], errors="replace") as a, open(argv[3], errors="replace") as b:
            theirs = fault_lines(b.read())
            shared = [line for line in fault_lines(a.read()) if line in theirs]
        if shared:
            print(shared[0])
        return 0 if shared else 1
    sys.stderr.write("usage: ardour_faults.py shared LOG LOG\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
