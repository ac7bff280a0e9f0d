#!/usr/bin/env bash
# Tries the built plug-in in third-party Linux VST 2.4 hosts that Debian
# packages, each on a virtual display of its own, and prints one table: host,
# what was checked, the result with what was seen. A host that crashes,
# aborts or ends with another status than 0 where it should end, or hangs,
# does not pass its row. Each row says:
#   PASS   the check passed;
#   FAIL   it failed, and nothing showed the fault to be another's: Swivelo's;
#   HOST   the host's own fault: a run without Swivelo (a stand-in effect in
#          its place) ends the host by a fault too, in the same step, or the
#          same way (signal, or fault line in its log) in another, which the
#          row gives as its evidence (Ardour 7.3 ends by heap faults of its
#          own; scripts/hosts/ardour_faults.py decides);
#   N/A    this machine cannot run the check, and why;
#   TRIAL  the trial itself could not do what the check needs (it could not
#          pick Swivelo in a host's menu, a host showed a window it does not
#          know): neither Swivelo's fault nor a pass.
# The summary counts them; the exit status is 0 when no row says FAIL or
# TRIAL.
#
# The editor runs in a process of its own (swivelo-editor, in the bundle),
# which the effect starts when the host opens the editor and which puts a
# window of its own into the host's window: where an editor is checked, the
# trial finds that window below the host's (its _NET_WM_PID, or its class,
# naming an editor process that the host's process started), its size and
# its pixels.
#
#   Audacity 3.2   registration on its first start, applying to a stereo
#                  selection, Preview, the editor in the modal effect dialog
#                  and in the realtime panel's window (Swivelo chosen in the
#                  panel's menu by the names it shows, read on the
#                  accessibility bus, and the track's effects checked before
#                  going on), size, paint, pointer; the drawn curve follows
#                  a dragged point while suspended; a 3 s drag keeps every
#                  control; closing and reopening 20 times (editor processes
#                  do not pile up), quitting (scripts/hosts/audacity.py,
#                  under a window manager)
#   Ardour 7       its GUI (GTK 2): each start-up dialog answered by what it
#                  is, a stereo track, Swivelo's own editor in the plug-in
#                  window from the mixer strip, a knob drag that reaches
#                  Ardour's parameter, closing and reopening it, two editors
#                  shown and their process killed (both come back in
#                  Ardour's windows by themselves, as Ardour never opens an
#                  editor again), render, save, quit with status 0, reload,
#                  quit (where Ardour ends by a fault, the same steps without
#                  Swivelo tell whether it is Ardour's own)
#                  (scripts/hosts/ardour_gui.py); its headless session tool
#                  as installed: the same without windows
#                  (scripts/hosts/ardour-headless.sh)
#   Qtractor       its scanner, an instance beside GTK 2 and the editor in a
#                  GTK 2 host's socket (the project's test programs), its
#                  engine (scripts/hosts/qtractor.sh)
#   MusE 4         the editor inside MusE's window, quit (scripts/hosts/muse.sh)
#
# Installs the hosts itself (large, so not part of setup-deps.sh or CI). Run
# as root from the repository root after a build of the plug-in and its
# editor program (and of the tests, for Qtractor's rows that run the
# project's test programs):
#     bash scripts/try-in-hosts.sh [--tests DIR] [--renew-pictures] [BUNDLE]
# BUNDLE       the Swivelo.vst to try: build/Swivelo.vst by default, or an
#              installed one (/usr/lib/vst/Swivelo.vst); the trial tries a
#              copy of it in its own folder.
# --tests DIR  the folder of the project's test programs (swivelo-host-check,
#              swivelo-gtk2-test-host); by default the build tree's: tests/
#              beside a bundle in a build folder, else build/tests of this
#              repository. Where a program is missing, its row says N/A and
#              why.
# --renew-pictures  afterwards, copies the run's pictures of Swivelo's editor
#              in Audacity and in Ardour into docs/ (host-editor-audacity.png,
#              host-editor-ardour.png). A picture is made only when its rows
#              passed. Without this option the trial writes nothing into the
#              working tree: its pictures stay in its own folder.
# KEEP_WORK=1 keeps the trial's own folder (logs, recordings, screenshots,
# pictures; the last lines name it); it is removed otherwise.
set -uo pipefail

REPO="$(cd "$(dirname "$0")/.." && pwd)"
usage() {
    sed -n 's/^#     bash/usage: bash/p' "$0" >&2
    exit 2
}
TESTS=""
RENEW_PICTURES=""
BUNDLE_ARG=""
while [ $# -gt 0 ]; do
    case "$1" in
    --tests) [ $# -ge 2 ] || usage; TESTS="$(realpath "$2")"; shift 2 ;;
    --renew-pictures) RENEW_PICTURES=1; shift ;;
    -h|--help) usage ;;
    -*) echo "unknown option $1" >&2; usage ;;
    *) [ -z "$BUNDLE_ARG" ] || usage; BUNDLE_ARG="$1"; shift ;;
    esac
done
# The trials import each other; no byte code left in the tree.
export PYTHONDONTWRITEBYTECODE=1
HOSTS="$REPO/scripts/hosts"
BUNDLE="$(realpath "${BUNDLE_ARG:-build/Swivelo.vst}")"
if [ ! -f "$BUNDLE/Contents/x86_64-linux/Swivelo.so" ] || [ ! -x "$BUNDLE/Contents/x86_64-linux/swivelo-editor" ]; then
    echo "no plug-in with its editor program at $BUNDLE; build first (bash scripts/run.sh or cmake --build build)" >&2
    exit 1
fi
# The project's test programs: a bundle in a build folder has them beside it
# (tests/), an installed one does not.
LOOKED=""
if [ -z "$TESTS" ]; then
    for dir in "$(dirname "$BUNDLE")/tests" "$REPO/build/tests"; do
        LOOKED="${LOOKED:+$LOOKED, }$dir"
        if [ -x "$dir/swivelo-host-check" ] || [ -x "$dir/swivelo-gtk2-test-host" ]; then
            TESTS="$dir"
            break
        fi
    done
fi
# The Python trials run under Debian's python3, for its AT-SPI bindings.
PYTHON=/usr/bin/python3

# python3-gi, gir1.2-atspi-2.0, at-spi2-core and dbus-daemon: reading what a
# host's menus show (scripts/hosts/accessible.py).
HOST_PACKAGES=(audacity ardour qtractor muse jackd2 xdotool x11-utils wmctrl openbox imagemagick xvfb xauth sox flac
               python3 gdb python3-gi gir1.2-atspi-2.0 at-spi2-core dbus-daemon)
missing=()
for p in "${HOST_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" || exit 1
fi

# Not under /tmp: Audacity's trial mounts a /tmp of its own over it.
WORK="$(mktemp -d /var/tmp/swivelo-hosts.XXXXXX)"
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/vst"
cp -r "$BUNDLE" "$WORK/vst/"
# Ardour keeps a scan only while its cache file is strictly newer than the
# module, to the nanosecond, and its scanner stamps the cache with the
# module's whole second: a module copied and scanned within one second would
# never count as scanned. Dating the copy a minute back avoids that.
touch -d "@$(($(date +%s) - 60))" "$WORK/vst/Swivelo.vst/Contents/x86_64-linux/Swivelo.so"
TABLE="$WORK/table.tsv"
: >"$TABLE"
PICTURES="$WORK/pictures"
mkdir -p "$PICTURES"

version() { dpkg-query -W -f='${Version}' "$1"; }
echo "== hosts: audacity $(version audacity), ardour $(version ardour), qtractor $(version qtractor)," \
    "muse $(version muse), jackd2 $(version jackd2)"

# run_host NAME SECONDS COMMAND...: runs one host's trial, its output to
# NAME.log, its rows to the table; a trial that outlives SECONDS is ended and
# its row says so.
run_host() {
    local name="$1" seconds="$2" log="$WORK/$1.log" status
    shift 2
    echo
    echo "== $name (log: $log)"
    timeout --kill-after=20 "$seconds" "$@" >"$log" 2>&1
    status=$?
    grep "^ROW" "$log" | cut -f2- | tee -a "$TABLE" | cut -f1-3 | sed 's/\t/ | /g'
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        printf '%s\t%s\t%s\t%s\n' "$name" "the trial ends within $seconds s" FAIL \
            "ended after $seconds s; its last lines: $(tail -n 5 "$log" | tr '\t\n' '  ')" | tee -a "$TABLE"
    elif ! grep -q "^ROW" "$log"; then
        printf '%s\t%s\t%s\t%s\n' "$name" "the trial runs" FAIL \
            "status $status, no result; its last lines: $(tail -n 5 "$log" | tr '\t\n' '  ')" | tee -a "$TABLE"
    fi
}

run_host audacity 900 "$PYTHON" "$HOSTS/audacity.py" "$WORK/vst" "$WORK/audacity" "$PICTURES/host-editor-audacity.png"
run_host ardour-gui 3600 "$PYTHON" "$HOSTS/ardour_gui.py" "$WORK/vst" "$WORK/ardour-gui" "$PICTURES/host-editor-ardour.png"
run_host ardour-headless 1800 bash "$HOSTS/ardour-headless.sh" "$WORK/vst" "$WORK/ardour-headless"
run_host qtractor 600 bash "$HOSTS/qtractor.sh" "$WORK/vst" "$WORK/qtractor" "$TESTS" "$LOOKED"
run_host muse 300 bash "$HOSTS/muse.sh" "$WORK/vst" "$WORK/muse"

# The table: one line per check, the detail cut short; the full details
# (backtraces, balances, evidence) follow it.
echo
echo "== results"
"$PYTHON" - "$TABLE" <<'PY'
import sys
rows = [line.rstrip("\n").split("\t", 3) for line in open(sys.argv[1]) if line.strip()]
rows = [r + [""] * (4 - len(r)) for r in rows]
print("| Host | What was checked | Result |")
print("|-|-|-|")
for host, check, result, detail in rows:
    short = detail if len(detail) <= 160 else detail[:157] + "..."
    print("| %s | %s | %s: %s |" % (host, check, result, short.replace("|", "/")))
counts = {k: sum(1 for r in rows if r[2] == k) for k in ("PASS", "FAIL", "HOST", "N/A", "TRIAL")}
others = [r for r in rows if r[2] not in counts]
print()
print("%d passed, %d failed (Swivelo's), %d the host's own (HOST), %d not possible here (N/A)%s" % (
    counts["PASS"], counts["FAIL"], counts["HOST"], counts["N/A"],
    ", %d the trial's own (TRIAL)" % counts["TRIAL"] if counts["TRIAL"] else ""))
if others:
    print("%d rows with a result the table does not know: %s" % (len(others), sorted({r[2] for r in others})))
failed = [r for r in rows if r[2] != "PASS"]
if failed:
    print()
    print("== details of the rows that did not pass")
    for host, check, result, detail in failed:
        print("- %s, %s (%s): %s" % (host, check, result, detail))
PY
if [ -n "$RENEW_PICTURES" ]; then
    echo
    for name in host-editor-audacity.png host-editor-ardour.png; do
        if [ -f "$PICTURES/$name" ]; then
            cp "$PICTURES/$name" "$REPO/docs/$name" && echo "renewed docs/$name"
        else
            echo "docs/$name kept: this run made no picture of it (its rows did not pass)"
        fi
    done
fi
[ -z "${KEEP_WORK:-}" ] || echo "logs, recordings, screenshots and pictures: $WORK"
# Only PASS, HOST and N/A rows: a FAIL, a TRIAL or an unknown word fails.
! cut -f3 "$TABLE" | grep -q -v -x -E "PASS|HOST|N/A"
