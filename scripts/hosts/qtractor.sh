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
line="$(echo "VST:$SO" | timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan 2>"$WORK/scan.log" | grep "Swivelo" | head -n 1)"
echo "$line"
cat "$WORK/scan.log"
IFS='|' read -r _ name audio _ params _ <<<"$line"
[ "$name" = Swivelo ] && [ "$audio" = "2:2" ] && [ "${params%%:*}" = 624 ]
pass_if $? "its scanner (qtractor_plugin_scan) lists Swivelo" "${line:-no line for Swivelo}"

# Qtractor's program links GTK 2; an instance beside GTK 2, as the project's
# host check runs it (GTK 2 loaded into the process before the module).
if ldd /usr/bin/qtractor | grep -q libgtk-x11-2.0; then links="Qtractor links GTK 2"; else links="Qtractor links no GTK 2"; fi
if [ -x "$HOST_CHECK" ]; then
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" "$HOST_CHECK" --module "$SO" --editor no --older-toolkit \
        >"$WORK/host-check.log" 2>&1
    status=$?
    grep -v "^Swivelo: no editor" "$WORK/host-check.log"
    rows="$(grep -E "^(ok|FAIL)" "$WORK/host-check.log" | sed 's/  */ /g' | tr '\n' ';')"
    said="$(grep -m 1 "^Swivelo:" "$WORK/host-check.log")"
    pass_if "$status" "an instance in a process that has GTK 2 ($links)" \
        "the host check with GTK 2 loaded first: $rows ${said:+the plug-in said: $said}"
else
    row "an instance in a process that has GTK 2 ($links)" FAIL "no host check program (build the tests: swivelo-host-check)"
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
