#!/usr/bin/env bash
# Qtractor: its plug-in scanner (a process of its own), an instance of
# Swivelo in a process that has GTK 2 loaded as Qtractor's own process does,
# and whether Qtractor's engine can start on this machine at all.
#     qtractor.sh VST_FOLDER WORK_FOLDER [HOST_CHECK_PROGRAM]
set -uo pipefail
HOST="Qtractor 0.9"
source "$(dirname "$0")/common.sh"
VST="$1"
WORK="$2"
HOST_CHECK="${3:-}"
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

# Qtractor's program links GTK 2; an instance beside GTK 2, as the project's
# host check runs it (GTK 2 loaded into the process before the module), or,
# where the tests' build has no such host check, the project's GTK 2 test
# host (a program of the tests' build with gtk2 in its name).
if ldd /usr/bin/qtractor | grep -q libgtk-x11-2.0; then links="Qtractor links GTK 2"; else links="Qtractor links no GTK 2"; fi
CHECK="an instance in a process that has GTK 2 ($links)"
usage=""
[ -x "$HOST_CHECK" ] && usage="$("$HOST_CHECK" 2>&1 </dev/null | head -n 3)"
GTK2_HOST=""
[ -n "$HOST_CHECK" ] && GTK2_HOST="$(find "$(dirname "$HOST_CHECK")" -maxdepth 3 -type f -perm -u+x -iname '*gtk2*' 2>/dev/null | head -n 1)"
if [ -x "$HOST_CHECK" ] && grep -q -- "--older-toolkit" <<<"$usage"; then
    # Older host checks asked whether to try the editor; the table's rows
    # are the same either way.
    args=(--module "$SO" --older-toolkit)
    grep -q -- "--editor" <<<"$usage" && args+=(--editor no)
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" "$HOST_CHECK" "${args[@]}" >"$WORK/host-check.log" 2>&1
    status=$?
    cat "$WORK/host-check.log"
    rows="$(grep -E "^(ok|FAIL)" "$WORK/host-check.log" | sed 's/  */ /g' | tr '\n' ';')"
    said="$(grep -m 1 "^Swivelo" "$WORK/host-check.log")"
    [ "$status" = 0 ] && [ -n "$rows" ]
    pass_if $? "$CHECK" \
        "the host check (${HOST_CHECK##*/} ${args[*]:2}) with GTK 2 loaded first, status $status: ${rows:-no rows; it said: $(head -n 3 "$WORK/host-check.log" | tr '\n' ' ')} ${said:+the plug-in said: $said}"
elif [ -n "$GTK2_HOST" ]; then
    RAN_GTK2_HOST="$GTK2_HOST"
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" "$GTK2_HOST" --module "$SO" --scenario editor >"$WORK/gtk2-host.log" 2>&1
    status=$?
    cat "$WORK/gtk2-host.log"
    pass_if "$status" "$CHECK" "${GTK2_HOST##*/} --scenario editor (the editor in a GtkSocket, GTK 2 started first): status $status; $(tail -n 3 "$WORK/gtk2-host.log" | tr '\n' ' ')"
elif [ -x "$HOST_CHECK" ]; then
    row "$CHECK" N/A "not possible with this build: the host check no longer loads GTK 2 (its usage: $usage) and the tests' build has no GTK 2 test host (no program with gtk2 in its name)"
else
    row "$CHECK" N/A "not possible with this build: no host check program at ${HOST_CHECK:-(none given)} (build the tests: swivelo-host-check) and no GTK 2 test host"
fi

# The editor itself in a GTK 2 host (the tests' GTK 2 test host: GTK 2
# started first, the editor in a GtkSocket), since Qtractor's own window
# cannot come up here; only where the tests' build has it.
if [ -n "$GTK2_HOST" ] && [ "$GTK2_HOST" != "${RAN_GTK2_HOST:-}" ]; then
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" "$GTK2_HOST" --module "$SO" --scenario editor \
        >"$WORK/gtk2-editor.log" 2>&1
    status=$?
    cat "$WORK/gtk2-editor.log"
    oks="$(grep -c "^ok" "$WORK/gtk2-editor.log")"
    fails="$(grep "^FAIL" "$WORK/gtk2-editor.log" | head -n 3 | tr '\n' ' ')"
    [ "$status" = 0 ] && [ "$oks" -gt 0 ] && [ -z "$fails" ]
    pass_if $? "the editor in a GTK 2 host's GtkSocket (the tests' ${GTK2_HOST##*/}, as Qtractor's own window cannot start here)" \
        "status $status, $oks checks ok${fails:+, failed: $fails}; $(grep -E "^ok (first open: the editor paints|a knob drag|the host reads)" "$WORK/gtk2-editor.log" | tr '\n' ';')"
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
