#!/usr/bin/env python3
"""Stereo balance of a recording, window by window.

The balance of a window is (R - L) / (R + L) of the channels' RMS levels: 0
for a centred source, -1 fully left, +1 fully right. A source that is the same
on both channels gives exactly 0 however long the window, so any other value
is the processing's panning.

As a program: balance.py FILE [WINDOW_SECONDS [FIRST_SECONDS]] prints the
balances per window (of the first FIRST_SECONDS when given)."""
import math
import os
import struct
import subprocess
import sys
import tempfile


def read_stereo(path):
    """Returns (rate, left, right) of a stereo sound file, through sox."""
    rate = int(float(subprocess.run(["soxi", "-r", path], check=True, capture_output=True, text=True).stdout))
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.f32")
        subprocess.run(["sox", path, "-t", "f32", "-e", "floating-point", "-c", "2", raw], check=True)
        with open(raw, "rb") as f:
            data = f.read()
    frames = len(data) // 8
    samples = struct.unpack("<%df" % (2 * frames), data[: 8 * frames])
    return rate, samples[0::2], samples[1::2]


def balances(left, right, window, start=0, end=None):
    """Balance of each whole window of `window` frames in [start, end)."""
    end = len(left) if end is None else min(end, len(left))
    result = []
    for k in range(start, end - window + 1, window):
        sl = math.sqrt(sum(x * x for x in left[k : k + window]) / window)
        sr = math.sqrt(sum(x * x for x in right[k : k + window]) / window)
        result.append((sr - sl) / (sr + sl) if sr + sl > 1e-9 else 0.0)
    return result


def first_panned(left, right, threshold=0.002):
    """The first frame where the two channels of a centred source part (by
    more than `threshold`, above 16-bit rounding), or None."""
    for i, (l, r) in enumerate(zip(left, right)):
        if abs(l - r) > threshold:
            return i
    return None


def level_db(left, right):
    total = sum(x * x for x in left) + sum(x * x for x in right)
    rms = math.sqrt(total / max(1, 2 * len(left)))
    return 20 * math.log10(rms) if rms > 0 else float("-inf")


def main():
    rate, left, right = read_stereo(sys.argv[1])
    window = int(rate * float(sys.argv[2])) if len(sys.argv) > 2 else rate // 4
    end = int(rate * float(sys.argv[3])) if len(sys.argv) > 3 else None
    print(" ".join("%+.3f" % b for b in balances(left, right, window, 0, end)))


if __name__ == "__main__":
    main()
