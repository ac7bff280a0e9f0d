#!/usr/bin/env bash
# Qtractor: its plug-in scanner (a process of its own), an instance of
# Swivelo in a process that has GTK 2 loaded as Qtractor's own process does,
# the editor in a GTK 2 host's socket, and whether Qtractor's engine can
# start on this machine at all. The middle two run the project's own test
# programs (swivelo-host-check and swivelo-gtk2-test-host, from a build of
# the tests) on the bundle given; a row whose program is not there says N/A
# with the reason.
#     qtractor.sh VST_FOLDER WORK_FOLDER [TEST_PROGRAMS_FOLDER [WHERE_LOOKED]]
set -uo pipefail
HOST="Qtractor 0.9"
source "$(dirname "$0")/common.sh"
VST="$1"
WORK="$2"
TESTS="${3:-}"
LOOKED="${4:-${TESTS:-nowhere}}"
SO="$VST/Swivelo.vst/Contents/x86_64-linux/Swivelo.so"
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"

# type|name|audio ins:outs|midi ins:outs|parameters:outputs|flags|file|index|id
echo "VST:$SO" | timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan >"$WORK/scan.out" 2>"$WORK/scan.log"
scan_status=$?
line="$(grep "Swivelo" "$WORK/scan.out" | head -n 1)"
echo "$line"
cat "$WORK/scan.log"
IFS='|' read -r _ name audio _ params _ <<<"$line"
[ "$name" = Swivelo ] && [ "$audio" = "2:2" ] && [ "${params%%:*}" = 624 ] && [ "$scan_status" = 0 ]
pass_if $? "its scanner (qtractor_plugin_scan) lists Swivelo" "${line:-no line for Swivelo}; the scanner ended with status $scan_status"

# missing PROGRAM: why a row that needs one of the project's test programs
# cannot run.
missing() {
    if [ -n "$TESTS" ]; then
        echo "not possible with these test programs: no $1 in $TESTS (build the tests: cmake --build build)"
    else
        echo "not possible without the project's test programs: no $1 found (looked in $LOOKED; build the tests, or name their folder with --tests DIR)"
    fi
}

# Qtractor's program links GTK 2: an instance beside GTK 2, as the project's
# host check runs it (GTK 2 loaded into the process before the module).
if ldd /usr/bin/qtractor | grep -q libgtk-x11-2.0; then links="Qtractor links GTK 2"; else links="Qtractor links no GTK 2"; fi
CHECK="an instance in a process that has GTK 2 ($links)"
HOST_CHECK="$TESTS/swivelo-host-check"
if [ -z "$TESTS" ] || [ ! -x "$HOST_CHECK" ]; then
    row "$CHECK" N/A "$(missing swivelo-host-check)"
elif ! grep -q -- "--older-toolkit" <<<"$("$HOST_CHECK" 2>&1 </dev/null)"; then
    row "$CHECK" N/A "not possible with this host check: $HOST_CHECK has no --older-toolkit (its usage: $("$HOST_CHECK" 2>&1 </dev/null | tr '\n' ' '))"
else
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" "$HOST_CHECK" --module "$SO" --older-toolkit \
        >"$WORK/host-check.log" 2>&1
    status=$?
    cat "$WORK/host-check.log"
    rows="$(grep -E "^(ok|FAIL)" "$WORK/host-check.log" | sed 's/  */ /g' | tr '\n' ';')"
    said="$(grep -m 1 "^Swivelo" "$WORK/host-check.log")"
    [ "$status" = 0 ] && [ -n "$rows" ]
    pass_if $? "$CHECK" \
        "the host check ($HOST_CHECK --older-toolkit) with GTK 2 loaded first, status $status: ${rows:-no rows; it said: $(head -n 3 "$WORK/host-check.log" | tr '\n' ' ')} ${said:+the plug-in said: $said}"
fi

# The editor itself in a GTK 2 host (the tests' GTK 2 test host: GTK 2
# started first, the editor in a GtkSocket), since Qtractor's own window
# cannot come up here.
CHECK="the editor in a GTK 2 host's GtkSocket (the tests' swivelo-gtk2-test-host, as Qtractor's own window cannot start here)"
GTK2_HOST="$TESTS/swivelo-gtk2-test-host"
if [ -z "$TESTS" ] || [ ! -x "$GTK2_HOST" ]; then
    row "$CHECK" N/A "$(missing swivelo-gtk2-test-host)"
else
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" "$GTK2_HOST" --module "$SO" --scenario editor \
        >"$WORK/gtk2-editor.log" 2>&1
    status=$?
    cat "$WORK/gtk2-editor.log"
    oks="$(grep -c "^ok" "$WORK/gtk2-editor.log")"
    fails="$(grep "^FAIL" "$WORK/gtk2-editor.log" | head -n 3 | tr '\n' ' ')"
    [ "$status" = 0 ] && [ "$oks" -gt 0 ] && [ -z "$fails" ]
    pass_if $? "$CHECK" \
        "$GTK2_HOST: status $status, $oks checks ok${fails:+, failed: $fails}; $(grep -E "^ok (first open: the editor paints|a knob drag|the host reads)" "$WORK/gtk2-editor.log" | tr '\n' ';')"
fi

# Qtractor itself, on JACK's dummy backend.
start_display_and_jack "$WORK" swivelo-qtractor
qtractor >"$WORK/qtractor.log" 2>&1 &
TRIAL_PIDS+=($!)
error=""
for _ in $(seq 60); do
    error="$(xwininfo -root -tree | grep -o '"Error[^"]*Qtractor"' | head -n 1)"
    [ -n "$error" ] && break
    sleep 0.5
done
sleep 1
import -window root "$WORK/qtractor.png"
if [ -e /dev/snd/seq ]; then
    row "Qtractor's own window with its engine" FAIL \
        "an ALSA sequencer is present, but this script does not drive Qtractor's window (error window: ${error:-none})"
elif [ -n "$error" ]; then
    row "Qtractor's own window with its engine" N/A \
        "not possible here: the machine has no ALSA sequencer device (/dev/snd/seq); with JACK running, Qtractor opens $error: \"The audio/MIDI engine could not be started ... ALSA Sequencer kernel module (snd-seq-midi)\" ($WORK/qtractor.png)"
else
    row "Qtractor's own window with its engine" N/A \
        "not possible here: no ALSA sequencer device (/dev/snd/seq); Qtractor showed no error window either (see $WORK/qtractor.png)"
fi
exit 0
