"""How the Ardour trial tells Ardour's own faults from Swivelo's, on recorded
runs (no Ardour needed):
    python3 -m unittest discover -s scripts/hosts -p 'test_*.py'"""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_faults  # noqa: E402
import ardour_gui  # noqa: E402
from ardour_faults import Fault, Run  # noqa: E402

WORDS = ardour_gui.ALONE_WORDS
ABRT, SEGV, HANG = "signal SIGABRT (6)", "signal SIGSEGV (11)", "no end (still running)"
CORRUPTED = "corrupted size vs. prev_size"
DOUBLE_FREE = "double free or corruption (!prev)"


def through(n):
    return Run(None, "run %d: every step done" % n)


def crashed(step, end, *lines):
    return Run(Fault(step, end, lines), "crashed in %s" % step)


# (what it shows, Swivelo's fault, the runs without Swivelo, Swivelo's row,
# the comparison's row, words its text must hold)
CASES = [
    ("the same signal in another step: the abort in the reload's export matches one at a quit",
     Fault("reload", ABRT, ()), [crashed("quit", ABRT, CORRUPTED)], "HOST", "HOST",
     ["in run 1 of 4", "the quit (Ctrl+Q)", ABRT, "the same signal", CORRUPTED]),
    ("the same log line in another step, though the process ended otherwise",
     Fault("reload-quit", HANG, (CORRUPTED,)), [through(1), crashed("render", ABRT, "x", CORRUPTED)], "HOST", "HOST",
     ["in run 2 of 4", "the export and the save", 'the same line in its log, "%s"' % CORRUPTED]),
    ("any fault in the same step",
     Fault("quit", SEGV, ()), [through(1), through(2), crashed("quit", ABRT, DOUBLE_FREE)], "HOST", "HOST",
     ["in run 3 of 4", "the same step"]),
    ("the crash only with Swivelo: every run without it went through",
     Fault("reload", ABRT, (CORRUPTED,)), [through(1), through(2), through(3), through(4)], "FAIL", "PASS",
     ["went through the start on the saved session and its export cleanly in all 4 runs", "run 4: every step done"]),
    ("runs without Swivelo that end otherwise: another signal, another step, another line",
     Fault("reload", ABRT, (CORRUPTED,)),
     [crashed("quit", SEGV), through(2), crashed("render", HANG, DOUBLE_FREE), through(4)], "FAIL", "HOST",
     ["a fault in 2 of 4 runs, never the way it did with Swivelo", "run 1 ended with %s in the quit" % SEGV,
      "run 3 ended with", DOUBLE_FREE, "runs 2, 4 went through"]),
    ("a run that did not get going compares nothing",
     Fault("quit", ABRT, ()), [crashed("render", SEGV), Run(None, "an unknown window", started=False)], "FAIL",
     "TRIAL", ["run 2 without Swivelo did not get going", "before it: run 1 ended with %s" % SEGV,
               "an unknown window"]),
]


class JudgeTest(unittest.TestCase):
    def test_cases(self):
        for what, with_swivelo, runs, swivelo_row, own_row, words in CASES:
            with self.subTest(what):
                result = ardour_faults.judge(with_swivelo, runs, 4, WORDS)
                self.assertEqual(result[:2], (swivelo_row, own_row), result[2])
                for word in words:
                    self.assertIn(word, result[2])

    def test_no_cleanly_beside_a_fault(self):
        # A row that says "cleanly" and then lists a crashed run reads as a pass.
        for what, with_swivelo, runs, _, _, _ in CASES:
            if any(r.fault for r in runs):
                with self.subTest(what):
                    self.assertNotIn("clean", ardour_faults.judge(with_swivelo, runs, 4, WORDS)[2])


class FaultLinesTest(unittest.TestCase):
    def test_lines(self):
        log = "\n".join([
            "[INFO]: Loading plugin StandIn",
            "Cannot lock down 107341340 byte memory area (Cannot allocate memory)",
            "Session: saved",
            "some output cut by corrupted size vs. prev_size",
            "free(): invalid pointer 0x55d0c0ffee00",
            "ardour-7.3.0: ../libs/pbd/x.cc:10: void f(): Assertion `n > 0' failed.",
            "terminate called after throwing an instance of 'std::bad_alloc'",
            "*** stack smashing detected ***: terminated",
            "corrupted size vs. prev_size",
        ])
        self.assertEqual(ardour_faults.fault_lines(log), (
            CORRUPTED, "free(): invalid pointer 0x...",
            "ardour-7.3.0: ../libs/pbd/x.cc:10: void f(): Assertion `n > 0' failed.",
            "terminate called after throwing an instance of 'std::bad_alloc'",
            "*** stack smashing detected ***: terminated"))

    def test_shared_for_the_shell_trial(self):
        with tempfile.TemporaryDirectory() as folder:
            def log(name, text):
                path = os.path.join(folder, name)
                with open(path, "w") as f:
                    f.write(text)
                return path
            swivelo = log("a", "free(): invalid pointer 0x1\n%s\n" % CORRUPTED)
            alone = log("b", "Session: saved\n%s\nfree(): invalid pointer 0x2\n" % CORRUPTED)
            other = log("c", DOUBLE_FREE + "\n")
            for b, status, printed in ((alone, 0, "free(): invalid pointer 0x...\n"), (other, 1, "")):
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    self.assertEqual(ardour_faults.main(["ardour_faults.py", "shared", swivelo, b]), status)
                self.assertEqual(out.getvalue(), printed)


class FakeTrial:
    def __init__(self, lines):
        self.lines = lines

    def fault_lines(self):
        return self.lines


class FaultRowTest(unittest.TestCase):
    """The GUI trial's rows: the runs without Swivelo stop at the first
    evidence (each takes minutes), and Swivelo's row quotes it."""

    def rows(self, swivelo_lines, status, runs, swivelo_fault=False):
        alone = ardour_gui.Alone(FakeTrial(swivelo_lines))
        alone.prepared = ("stand-in", "jack", "built")
        left = list(runs)
        alone.once = lambda until: left.pop(0)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            ardour_gui.fault_row(alone, "reload", "reload the saved session", status, "Ardour ended", swivelo_fault)
        return [line.split("\t") for line in out.getvalue().splitlines()], left

    def test_stops_at_the_evidence(self):
        rows, left = self.rows((), -6, [crashed("render", SEGV), crashed("quit", ABRT, CORRUPTED), through(3)])
        self.assertEqual([r[3] for r in rows], ["HOST", "HOST"])
        self.assertIn("in run 2 of 4 without Swivelo Ardour ended with %s in the quit" % ABRT, rows[0][4])
        self.assertEqual(len(left), 1)

    def test_swivelo_fault_stays(self):
        # Editor processes left behind are Swivelo's, whatever Ardour did alone.
        rows, _ = self.rows((), -6, [crashed("quit", ABRT)], swivelo_fault=True)
        self.assertEqual([r[3] for r in rows], ["FAIL", "HOST"])


if __name__ == "__main__":
    unittest.main()
