#!/usr/bin/env bash
# Tries the built plug-in in third-party Linux VST 2.4 hosts that Debian
# packages, each on a virtual display of its own, and prints one table: host,
# what was checked, the result (PASS, FAIL, or N/A where this machine cannot
# run the check, each with what was seen). A host that crashes, aborts or
# ends with another status than 0 where it should end, or hangs, fails its
# row.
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
#                  and in the realtime panel's window (size, paint, pointer;
#                  the drawn curve follows a dragged point while suspended;
#                  a 3 s drag keeps every control), closing and reopening
#                  20 times (editor processes do not pile up), quitting
#                  (scripts/hosts/audacity.py, under a window manager)
#   Ardour 7       its GUI (GTK 2): a stereo track, Swivelo's own editor in
#                  the plug-in window from the mixer strip, a knob drag that
#                  reaches Ardour's parameter, closing and reopening it,
#                  two editors shown and their process killed (both come
#                  back in Ardour's windows by themselves, as Ardour never
#                  opens an editor again), render, save, quit with status 0 (on a fault, the same
#                  steps without Swivelo tell whether it is Ardour's own),
#                  reload (scripts/hosts/ardour_gui.py); its headless session
#                  tool as installed: the same without windows
#                  (scripts/hosts/ardour-headless.sh)
#   Qtractor       its scanner, an instance beside GTK 2, its engine
#   MusE 4         the editor inside MusE's window, quit (scripts/hosts/muse.sh)
#
# Installs the hosts itself (large, so not part of setup-deps.sh or CI). Run
# as root from the repository root after a build of the plug-in and its
# editor program (and of the tests, for the host check that Qtractor's row
# runs):
#     bash scripts/try-in-hosts.sh [build/Swivelo.vst]
# It refreshes docs/host-editor-audacity.png and docs/host-editor-ardour.png;
# KEEP_WORK=1 keeps the logs, recordings and screenshots (the last lines
# name the folder).
set -uo pipefail

REPO="$(cd "$(dirname "$0")/.." && pwd)"
# The trials import each other; no byte code left in the tree.
export PYTHONDONTWRITEBYTECODE=1
HOSTS="$REPO/scripts/hosts"
BUNDLE="$(realpath "${1:-build/Swivelo.vst}")"
HOST_CHECK="$(dirname "$BUNDLE")/tests/swivelo-host-check"
if [ ! -f "$BUNDLE/Contents/x86_64-linux/Swivelo.so" ] || [ ! -x "$BUNDLE/Contents/x86_64-linux/swivelo-editor" ]; then
    echo "no plug-in with its editor program at $BUNDLE; build first (bash scripts/run.sh or cmake --build build)" >&2
    exit 1
fi

HOST_PACKAGES=(audacity ardour qtractor muse jackd2 xdotool x11-utils wmctrl openbox imagemagick xvfb xauth sox flac
               python3 gdb)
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

run_host audacity 900 python3 "$HOSTS/audacity.py" "$WORK/vst" "$WORK/audacity" "$REPO/docs/host-editor-audacity.png"
run_host ardour-gui 1800 python3 "$HOSTS/ardour_gui.py" "$WORK/vst" "$WORK/ardour-gui" "$REPO/docs/host-editor-ardour.png"
run_host ardour-headless 600 bash "$HOSTS/ardour-headless.sh" "$WORK/vst" "$WORK/ardour-headless"
run_host qtractor 600 bash "$HOSTS/qtractor.sh" "$WORK/vst" "$WORK/qtractor" "$HOST_CHECK"
run_host muse 300 bash "$HOSTS/muse.sh" "$WORK/vst" "$WORK/muse"

# The table: one line per check, the detail cut short; the full details
# (backtraces, balances) follow it.
echo
echo "== results"
python3 - "$TABLE" <<'PY'
import sys
rows = [line.rstrip("\n").split("\t", 3) for line in open(sys.argv[1]) if line.strip()]
rows = [r + [""] * (4 - len(r)) for r in rows]
print("| Host | What was checked | Result |")
print("|-|-|-|")
for host, check, result, detail in rows:
    short = detail if len(detail) <= 160 else detail[:157] + "..."
    print("| %s | %s | %s: %s |" % (host, check, result, short.replace("|", "/")))
counts = {k: sum(1 for r in rows if r[2] == k) for k in ("PASS", "FAIL", "N/A")}
print()
print("%d passed, %d failed, %d not possible here" % (counts["PASS"], counts["FAIL"], counts["N/A"]))
failed = [r for r in rows if r[2] != "PASS"]
if failed:
    print()
    print("== details of the rows that did not pass")
    for host, check, result, detail in failed:
        print("- %s, %s (%s): %s" % (host, check, result, detail))
PY
[ -z "${KEEP_WORK:-}" ] || echo "logs, recordings and screenshots: $WORK"
! grep -q "	FAIL	" "$TABLE"
