#!/usr/bin/env python3
"""Reads the main job's WAV with a reader other than the renderer's own.

    check_wav_readers.py sox FILE.wav FRAMES
    check_wav_readers.py soundfile FILE.wav FRAMES

sox: `sox --i` and `sox FILE -n stat` print no message of their own (sox
prefixes each warning with "sox "), and report 2 channels at 44100 Hz, 32-bit
float, and exactly FRAMES frames.

soundfile: libsndfile (which Audacity imports WAV files with too) reads it
with no Python warning and no complaint in its header log (the lines it marks
with "*"), as a float WAV of 2 channels at 44100 Hz and exactly FRAMES frames;
every sample it reads is finite, within full scale, and equal, frame by frame
and channel by channel, to what sox decodes (so neither reader took another
chunk for the samples or swapped the channels).

Exits with 0 when every check holds; prints each check either way.
"""

import array
import math
import subprocess
import sys
import warnings

RATE_HZ = 44100
CHANNELS = 2
# sox decodes float samples through 32-bit integers (steps of 2**-31) and
# writes them back as float (24-bit mantissa): a sample of magnitude up to 1
# comes back within 2**-24 + 2**-31 of what libsndfile reads. 1e-6 is ten
# times that, and far below any real difference (a shifted or swapped channel
# differs by the signal itself, tenths of full scale).
SAMPLE_TOLERANCE = 1e-6

failures = 0


def check(ok, what):
    global failures
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures += 1


def run(command):
    try:
        return subprocess.run(command, capture_output=True, text=False, check=False)
    except FileNotFoundError:
        print(f"FAIL  {command[0]} is not installed (scripts/setup-deps.sh installs it)")
        sys.exit(1)


def sox_messages(text):
    return [line for line in text.splitlines() if line.startswith("sox ")]


def fields(text):
    """'Name : value' lines (sox --i) or 'Name: value' lines (stat) as a dict."""
    result = {}
    for line in text.splitlines():
        name, colon, value = line.partition(":")
        if colon:
            result[name.strip()] = value.strip()
    return result


def read_with_sox(path, frames):
    info = run(["sox", "--i", path])
    info_out = info.stdout.decode(errors="replace")
    info_err = info.stderr.decode(errors="replace")
    print(info_out + info_err)
    check(info.returncode == 0, f"sox --i exits with 0 (has {info.returncode})")
    check(info_err.strip() == "", f"sox --i prints no message: {info_err.strip()!r}")
    header = fields(info_out)
    check(header.get("Channels") == str(CHANNELS), f"sox: {CHANNELS} channels ({header.get('Channels')})")
    check(header.get("Sample Rate") == str(RATE_HZ), f"sox: {RATE_HZ} Hz ({header.get('Sample Rate')})")
    encoding = header.get("Sample Encoding")
    check(encoding == "32-bit Floating Point PCM", f"sox: 32-bit float ({encoding})")
    duration = header.get("Duration", "")
    check(f"= {frames} samples " in duration + " ", f"sox: exactly {frames} frames ({duration})")

    # stat writes its table to stderr, where sox's own messages go too.
    stat = run(["sox", path, "-n", "stat"])
    stat_err = stat.stderr.decode(errors="replace")
    print(stat_err)
    check(stat.returncode == 0, f"sox stat exits with 0 (has {stat.returncode})")
    messages = sox_messages(stat_err)
    check(not messages, f"sox stat prints no message: {messages}")
    table = fields(stat_err)
    samples = table.get("Samples read")
    check(samples == str(frames * CHANNELS), f"sox stat: {frames * CHANNELS} samples read ({samples})")
    seconds = float(table.get("Length (seconds)", "nan"))
    check(abs(seconds - frames / RATE_HZ) <= 1.0 / RATE_HZ,
          f"sox stat: {frames / RATE_HZ:.6f} s within one frame ({seconds})")
    peak = max(abs(float(table.get("Maximum amplitude", "nan"))), abs(float(table.get("Minimum amplitude", "nan"))))
    check(0.0 < peak <= 1.0, f"sox stat: peak within (0, 1] ({peak})")


def decode_with_sox(path):
    raw = run(["sox", path, "-t", "f32", "-"])
    check(raw.returncode == 0, f"sox decodes the samples (exit status {raw.returncode})")
    samples = array.array("f")
    samples.frombytes(raw.stdout[: len(raw.stdout) - len(raw.stdout) % samples.itemsize])
    return samples


def read_with_soundfile(path, frames):
    try:
        import soundfile
    except ImportError:
        print("FAIL  the Debian interpreter has no soundfile (python3-soundfile: scripts/setup-deps.sh installs it)")
        sys.exit(1)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        info = soundfile.info(path)
        with soundfile.SoundFile(path) as f:
            raw = f.buffer_read(dtype="float32")
    print(info.extra_info)
    check(info.format == "WAV", f"soundfile: WAV ({info.format})")
    check(info.subtype == "FLOAT", f"soundfile: 32-bit float ({info.subtype})")
    check(info.channels == CHANNELS, f"soundfile: {CHANNELS} channels ({info.channels})")
    check(info.samplerate == RATE_HZ, f"soundfile: {RATE_HZ} Hz ({info.samplerate})")
    check(info.frames == frames, f"soundfile: exactly {frames} frames ({info.frames})")
    complaints = [line for line in info.extra_info.splitlines() if line.startswith("*")]
    check(not complaints, f"libsndfile's header log has no complaint: {complaints}")

    samples = array.array("f")
    samples.frombytes(bytes(raw))
    check(len(samples) == frames * CHANNELS, f"soundfile: {frames * CHANNELS} samples read ({len(samples)})")
    check(all(math.isfinite(s) and abs(s) <= 1.0 for s in samples), "soundfile: every sample finite, within [-1, 1]")

    reference = decode_with_sox(path)
    check(len(reference) == len(samples), f"sox decodes as many samples ({len(reference)})")
    worst = max((abs(a - b) for a, b in zip(samples, reference)), default=math.inf)
    check(worst <= SAMPLE_TOLERANCE, f"soundfile's samples equal sox's within {SAMPLE_TOLERANCE} (worst {worst:.3g})")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("sox", "soundfile"):
        print(__doc__)
        return 2
    reader, path, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if reader == "sox":
        read_with_sox(path, frames)
    else:
        read_with_soundfile(path, frames)
    print(f"{reader}: {failures} check(s) failed" if failures else f"{reader}: every check holds")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
