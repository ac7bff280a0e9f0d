#!/usr/bin/env bash
# Ardour 7's VST scanner and its headless session tool as installed (its
# control surfaces, which link GTK 2, are loaded into the tool's process;
# it opens no editor, so Swivelo starts no editor process there): insert on
# a stereo track, a parameter through Ardour's insert, render, save, reload,
# render again. Each step is a process of its own; a step that crashes or
# hangs fails its rows.
#     ardour-headless.sh VST_FOLDER WORK_FOLDER
set -uo pipefail
HOST="Ardour 7 headless (ardour7-lua, as installed)"
source "$(dirname "$0")/common.sh"
VST="$1"
WORK="$2"
mkdir -p "$WORK/home"
export HOME="$WORK/home"
SO="$VST/Swivelo.vst/Contents/x86_64-linux/Swivelo.so"

# The scanner is a process of its own; the tool then reads its cache.
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c "$(declare -f run_ardour_tool); ARDOUR_LIB=$ARDOUR_LIB; run_ardour_tool $ARDOUR_LIB/ardour-vst-scanner -f '$SO'" \
    >"$WORK/scanner.log" 2>&1
scan_status=$?
cat "$WORK/scanner.log"
cache="$(cat "$HOME"/.cache/ardour7/vst/*.v2i 2>/dev/null)"
echo "$cache"
found="$(grep -o "Found Plugin: .*" "$WORK/scanner.log")"
[ -n "$found" ] && [ -n "$cache" ] && [ "$scan_status" = 0 ]
pass_if $? "its VST scanner lists Swivelo" "${found:-nothing found}; $(echo "$cache" | grep -o -E '(name|creator|id)="[^"]*"' | tr '\n' ' '); the scanner ended with status $scan_status"

# Each step's own status: a step that crashed or hung fails its rows, even
# when it printed its facts before.
declare -A STATUS
for step in create reload; do
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash -c "$(declare -f run_ardour_tool); ARDOUR_LIB=$ARDOUR_LIB; run_ardour_tool $ARDOUR_LIB/luasession '$HOSTS_DIR/ardour-session.lua' '$WORK' '$VST' $step '$HOSTS_DIR'" \
        >"$WORK/session-$step.log" 2>&1
    STATUS[$step]=$?
    cat "$WORK/session-$step.log" >>"$WORK/session.log"
done
grep -v -E "encoder is not available|Reasonable Synth|Butler drops|Ignored automation data|Vamp::HostExt" "$WORK/session.log"
fact() { grep "^FACT $1 " "$WORK/session.log" | head -n 1 | cut -d' ' -f3-; }
# said LOG: what a run of the tool printed about Swivelo or a fault.
said() {
    grep -i -E "swivelo|abort|segment|assert|refus|free\(\)|corrupt|malloc" "$1" | grep -v "^FACT" |
        sed -E 's/^environment: line [0-9]+: +[0-9]+ +(Segmentation fault|Aborted|Killed).*/the tool: \1/' | cut -c1-120 |
        sort -u | head -n 3 |
        tr '\n' ' '
}
crashed() { [ "$1" = 124 ] || [ "$1" -gt 128 ]; }

# A crash or a hang of the tool: the same create step with a stand-in
# effect of as many parameters that only passes the sound on
# (stand-in-effect.c), up to 10 times, tells whether the tool does that on
# its own. Ardour 7.3's tool was seen crashing in about 1 run in 4 with any
# effect of several hundred parameters, and never with a 1-parameter one.
CONTROL=""
CONTROL_CHECK="Ardour alone: the same create step with a stand-in effect of 624 parameters that only passes the sound on (run when a step crashed, to tell Ardour's own crashes)"
stand_in_control() {
    local dir="$WORK/stand-in" so try status
    mkdir -p "$dir/vst" "$dir/home"
    so="$dir/vst/StandIn.so"
    if ! cc -O2 -shared -fPIC -o "$so" "$HOSTS_DIR/stand-in-effect.c" >"$dir/cc.log" 2>&1; then
        CONTROL="FAIL	the stand-in did not build: $(head -n 2 "$dir/cc.log" | tr '\n' ' ')"
        return
    fi
    touch -d "@$(($(date +%s) - 60))" "$so"
    HOME="$dir/home" timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash -c "$(declare -f run_ardour_tool); ARDOUR_LIB=$ARDOUR_LIB; run_ardour_tool $ARDOUR_LIB/ardour-vst-scanner -f '$so'" \
        >"$dir/scanner.log" 2>&1
    for try in $(seq 10); do
        mkdir -p "$dir/run-$try"
        HOME="$dir/home" timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
            bash -c "$(declare -f run_ardour_tool); ARDOUR_LIB=$ARDOUR_LIB; run_ardour_tool $ARDOUR_LIB/luasession '$HOSTS_DIR/ardour-session.lua' '$dir/run-$try' '$dir/vst' create '$HOSTS_DIR' StandIn" \
            >"$dir/run-$try.log" 2>&1
        status=$?
        if ! grep -q "^FACT inserted yes" "$dir/run-$try.log"; then
            CONTROL="FAIL	the stand-in could not be inserted (try $try, status $status): $(tail -n 2 "$dir/run-$try.log" | tr '\n' ' ')"
            return
        fi
        if crashed "$status"; then
            CONTROL="FAIL	Ardour's own fault: its session tool crashed with the stand-in too, in try $try of 10, status $status$( [ "$status" -gt 128 ] && echo " (signal $((status - 128)))"); it printed: $(said "$dir/run-$try.log")(logs: $dir)"
            return
        fi
    done
    CONTROL="PASS	10 tries with the stand-in, all ended with status 0: the crash came with Swivelo (logs: $dir)"
}
if crashed "${STATUS[create]}" || crashed "${STATUS[reload]}"; then
    stand_in_control
fi

# step_said STEP: how the step ended, with what Swivelo (or a fault) printed.
step_said() {
    local status="${STATUS[$1]}"
    case "$status" in
    0) echo "the $1 step ended with status 0; Swivelo said: $(said "$WORK/session-$1.log")" | sed 's/said: $/said: nothing/'
       [ "$1" = reload ] && crashed "${STATUS[create]}" && echo "; it found what the crashed create step had saved"
       ;;
    124) echo "the $1 step hung (ended after 5 min); $(said "$WORK/session-$1.log")" ;;
    *) echo "the $1 step ended with status $status$( [ "$status" -gt 128 ] && echo " (signal $((status - 128)))"); $(said "$WORK/session-$1.log")${CONTROL:+(with a stand-in effect instead of Swivelo: ${CONTROL#*	})}" ;;
    esac
}
ok() { [ "${STATUS[$1]}" = 0 ]; }

[ "$(fact inserted)" = yes ] && [ "$(fact parameters)" = 624 ] && ok create
pass_if $? "inserted on a stereo track" "inserted: $(fact inserted), parameters: $(fact parameters); $(step_said create)"

[ "$(fact mode-set)" = true ] && [ -n "$(fact mode-read)" ] && [ "$(fact mode-read)" != "$(fact mode-default)" ] && ok create
pass_if $? "LFO Type set to Fixed through Ardour's plug-in insert (what its generic controls use)" \
    "parameter $(fact mode-parameter) from $(fact mode-default), set: $(fact mode-set), reads back $(fact mode-read)"

# check_render FILE CHECK STEP: a row for an export of a centred sine.
check_render() {
    local balances
    if [ -f "$1" ]; then
        balances="$(balance_moves "$1")" && ok "$3"
        pass_if $? "$2" "balance per 0.25 s: $balances$(ok "$3" || echo "; $(step_said "$3")")"
    else
        row "$2" FAIL "no export at $1; $(step_said "$3")"
    fi
}
check_render "$WORK/out/rendered.flac" "render: 8 s of a centred sine through Swivelo, the balance moves" create

[ "$(fact saved)" = true ] && [ "$(fact reloaded)" = true ] && [ "$(fact mode-after-reload)" = "$(fact mode-read)" ] && ok reload
pass_if $? "save, close and reload the session: Swivelo is back with its state" \
    "saved: $(fact saved), reloaded with Swivelo: $(fact reloaded), LFO Type after reload $(fact mode-after-reload) (before $(fact mode-read)); $(step_said reload)"

check_render "$WORK/out/reloaded.flac" "render after the reload, the balance moves" reload

if [ -n "$CONTROL" ]; then
    row "$CONTROL_CHECK" "${CONTROL%%	*}" "${CONTROL#*	}"
fi
