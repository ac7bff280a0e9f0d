#!/usr/bin/env bash
# Ardour 7's VST scanner and its headless session tool as installed (its
# control surfaces, which link GTK 2, are loaded into the tool's process;
# it opens no editor, so Swivelo starts no editor process there): insert on
# a stereo track, a parameter through Ardour's insert, render, save, reload,
# render again. Each step is a process of its own; a step that crashes or
# hangs fails its rows, unless the tool crashes or hangs without Swivelo too
# (a stand-in effect in its place), in the same step, or in another the same
# way (the same status, or the same fault line in its log): then they say
# HOST, with that run as their evidence.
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

# Each step's own status: a step that crashed or hung does not pass its
# rows, even when it printed its facts before.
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

# A crash or a hang of the tool in a step: the same steps with a stand-in
# effect of as many parameters that only passes the sound on
# (stand-in-effect.c), up to 10 times, tell whether the tool does that in the
# same step, or the same way in another, on its own. Ardour 7.3's tool was
# seen crashing in about 1 run in 4 with any effect of several hundred
# parameters, and never with a 1-parameter one.
declare -A CONTROL
# OWN[STEP]=yes: the runs without Swivelo showed STEP's crash to be the
# tool's own (CONTROL's row says HOST then, but also when they crashed
# otherwise).
declare -A OWN
STAND_IN_DIR="$WORK/stand-in"
build_stand_in() {
    local so="$STAND_IN_DIR/vst/StandIn.so"
    [ -f "$so" ] && return 0
    mkdir -p "$STAND_IN_DIR/vst" "$STAND_IN_DIR/home"
    cc -O2 -shared -fPIC -o "$so" "$HOSTS_DIR/stand-in-effect.c" >"$STAND_IN_DIR/cc.log" 2>&1 || return 1
    touch -d "@$(($(date +%s) - 60))" "$so"
    HOME="$STAND_IN_DIR/home" timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash -c "$(declare -f run_ardour_tool); ARDOUR_LIB=$ARDOUR_LIB; run_ardour_tool $ARDOUR_LIB/ardour-vst-scanner -f '$so'" \
        >"$STAND_IN_DIR/scanner.log" 2>&1
}
# stand_in_step TRY STEP: runs STEP of try TRY with the stand-in; its status.
stand_in_step() {
    mkdir -p "$STAND_IN_DIR/run-$1"
    HOME="$STAND_IN_DIR/home" timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash -c "$(declare -f run_ardour_tool); ARDOUR_LIB=$ARDOUR_LIB; run_ardour_tool $ARDOUR_LIB/luasession '$HOSTS_DIR/ardour-session.lua' '$STAND_IN_DIR/run-$1' '$STAND_IN_DIR/vst' $2 '$HOSTS_DIR' StandIn" \
        >"$STAND_IN_DIR/run-$1-$2.log" 2>&1
}
signal_words() { [ "$1" -gt 128 ] && [ "$1" != 124 ] && echo " (signal $(($1 - 128)))"; }
# compare_without_swivelo STEP: CONTROL[STEP] becomes "RESULT<tab>what was
# seen": HOST when the tool crashed or hung with the stand-in too (OWN[STEP]
# set when in STEP, or with the status or a fault line of STEP with
# Swivelo), PASS when it went through every try, TRIAL when the stand-in
# could not stand in.
compare_without_swivelo() {
    local step="$1" try status other="" reached=0
    if ! build_stand_in; then
        CONTROL[$step]="TRIAL	the stand-in did not build: $(head -n 2 "$STAND_IN_DIR/cc.log" | tr '\n' ' ')"
        return
    fi
    for try in $(seq 10); do
        stand_in_step "$try" create
        status=$?
        if ! grep -q "^FACT inserted yes" "$STAND_IN_DIR/run-$try-create.log"; then
            CONTROL[$step]="TRIAL	the stand-in could not be inserted (try $try, status $status): $(tail -n 2 "$STAND_IN_DIR/run-$try-create.log" | tr '\n' ' ')"
            return
        fi
        if [ "$step" = reload ] && ! crashed "$status"; then
            reached=$((reached + 1))
            stand_in_step "$try" reload
            status=$?
            if ! crashed "$status" && ! grep -q "^FACT reloaded true" "$STAND_IN_DIR/run-$try-reload.log"; then
                CONTROL[$step]="TRIAL	the stand-in's session did not reload (try $try, status $status): $(tail -n 2 "$STAND_IN_DIR/run-$try-reload.log" | tr '\n' ' ')"
                return
            fi
            if crashed "$status"; then
                OWN[$step]=yes
                CONTROL[$step]="HOST	without Swivelo the tool crashed in the reload step too (a stand-in effect of 624 parameters in its place), in try $try of 10, status $status$(signal_words "$status"); it printed: $(said "$STAND_IN_DIR/run-$try-reload.log")(logs: $STAND_IN_DIR)"
                return
            fi
        elif crashed "$status"; then
            if [ "$step" = create ]; then
                OWN[$step]=yes
                CONTROL[$step]="HOST	without Swivelo the tool crashed in the create step too (a stand-in effect of 624 parameters in its place), in try $try of 10, status $status$(signal_words "$status"); it printed: $(said "$STAND_IN_DIR/run-$try-create.log")(logs: $STAND_IN_DIR)"
                return
            fi
            # The reload crashed with Swivelo; a heap fault shows in whichever step trips on it.
            local line why=""
            line="$(python3 "$HOSTS_DIR/ardour_faults.py" shared "$WORK/session-reload.log" "$STAND_IN_DIR/run-$try-create.log")"
            [ "$status" = "${STATUS[reload]}" ] && why="the same status"
            [ -n "$line" ] && why="${why:+$why and }the same line in its log, \"$line\""
            if [ -n "$why" ]; then
                OWN[$step]=yes
                CONTROL[$step]="HOST	without Swivelo the tool crashed in the create step (a stand-in effect of 624 parameters in its place), in try $try of 10, status $status$(signal_words "$status"): $why as the reload step with Swivelo (status ${STATUS[reload]}$(signal_words "${STATUS[reload]}")); it printed: $(said "$STAND_IN_DIR/run-$try-create.log")(logs: $STAND_IN_DIR)"
                return
            fi
            other="${other:+$other, }$try (status $status$(signal_words "$status"))"
        fi
    done
    if [ "$step" = reload ] && [ -n "$other" ]; then
        CONTROL[$step]="HOST	without Swivelo (a stand-in effect of 624 parameters in its place) the tool crashed in the create step in tries $other, never the way the reload step crashed with Swivelo (status ${STATUS[reload]}$(signal_words "${STATUS[reload]}")), and went through the reload step in all $reached of 10 tries that got to it (logs: $STAND_IN_DIR)"
    elif [ "$step" = reload ]; then
        CONTROL[$step]="PASS	without Swivelo (a stand-in effect of 624 parameters in its place) the tool went through the reload step in all 10 tries; the crash came with Swivelo (logs: $STAND_IN_DIR)"
    else
        CONTROL[$step]="PASS	without Swivelo (a stand-in effect of 624 parameters in its place) the tool went through the create step in all 10 tries; the crash came with Swivelo (logs: $STAND_IN_DIR)"
    fi
}
for step in create reload; do
    crashed "${STATUS[$step]}" && compare_without_swivelo "$step"
done

# step_said STEP: how the step ended, with what Swivelo (or a fault) printed.
step_said() {
    local status="${STATUS[$1]}"
    case "$status" in
    0) echo "the $1 step ended with status 0; Swivelo said: $(said "$WORK/session-$1.log")" | sed 's/said: $/said: nothing/'
       [ "$1" = reload ] && crashed "${STATUS[create]}" && echo "; it found what the crashed create step had saved"
       ;;
    124) echo "the $1 step hung (ended after 5 min); $(said "$WORK/session-$1.log")${CONTROL[$1]:+(${CONTROL[$1]#*	})}" ;;
    *) echo "the $1 step ended with status $status$(signal_words "$status"); $(said "$WORK/session-$1.log")${CONTROL[$1]:+(${CONTROL[$1]#*	})}" ;;
    esac
}
ok() { [ "${STATUS[$1]}" = 0 ]; }

# judge STEP FACTS_STATUS FACTS_SEEN CHECK DETAIL: the row of a check of
# STEP: PASS when the step ended well and its facts hold; HOST when the step
# crashed, the tool crashed so without Swivelo too (OWN), and no fact it
# printed says otherwise (FACTS_SEEN empty: it printed none for this check);
# else FAIL.
judge() {
    local result=FAIL
    if ok "$1" && [ "$2" = 0 ]; then
        result=PASS
    elif crashed "${STATUS[$1]}" && [ "${OWN[$1]:-}" = yes ] && { [ "$2" = 0 ] || [ -z "$3" ]; }; then
        result=HOST
    fi
    row "$4" "$result" "$5"
}

[ "$(fact inserted)" = yes ] && [ "$(fact parameters)" = 624 ]
judge create $? "$(fact inserted)" "inserted on a stereo track" \
    "inserted: $(fact inserted), parameters: $(fact parameters); $(step_said create)"

[ "$(fact mode-set)" = true ] && [ -n "$(fact mode-read)" ] && [ "$(fact mode-read)" != "$(fact mode-default)" ]
judge create $? "$(fact mode-set)" "LFO Type set to Fixed through Ardour's plug-in insert (what its generic controls use)" \
    "parameter $(fact mode-parameter) from $(fact mode-default), set: $(fact mode-set), reads back $(fact mode-read)$(ok create || echo "; $(step_said create)")"

# check_render FILE CHECK STEP: a row for an export of a centred sine.
check_render() {
    local balances status
    if [ -f "$1" ]; then
        balances="$(balance_moves "$1")"
        status=$?
        judge "$3" "$status" "$balances" "$2" "balance per 0.25 s: $balances$(ok "$3" || echo "; $(step_said "$3")")"
    else
        judge "$3" 1 "" "$2" "no export at $1; $(step_said "$3")"
    fi
}
check_render "$WORK/out/rendered.flac" "render: 8 s of a centred sine through Swivelo, the balance moves" create

[ "$(fact saved)" = true ] && [ "$(fact reloaded)" = true ] && [ "$(fact mode-after-reload)" = "$(fact mode-read)" ]
judge reload $? "$(fact reloaded)" "save, close and reload the session: Swivelo is back with its state" \
    "saved: $(fact saved), reloaded with Swivelo: $(fact reloaded), LFO Type after reload $(fact mode-after-reload) (before $(fact mode-read)); $(step_said reload)"

check_render "$WORK/out/reloaded.flac" "render after the reload, the balance moves" reload

for step in create reload; do
    [ -n "${CONTROL[$step]:-}" ] &&
        row "Ardour alone: the same $step step with a stand-in effect of 624 parameters that only passes the sound on (run because that step crashed with Swivelo, to tell Ardour's own crashes)" \
            "${CONTROL[$step]%%	*}" "${CONTROL[$step]#*	}"
done
exit 0
