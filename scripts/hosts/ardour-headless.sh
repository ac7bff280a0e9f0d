#!/usr/bin/env bash
# Ardour 7's VST scanner and its headless session tool as installed (its
# control surfaces, which link GTK 2, are loaded into the tool's process):
# insert on a stereo track, a parameter through Ardour's insert, render,
# save, reload, render again.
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
cat "$WORK/scanner.log"
cache="$(cat "$HOME"/.cache/ardour7/vst/*.v2i 2>/dev/null)"
echo "$cache"
found="$(grep -o "Found Plugin: .*" "$WORK/scanner.log")"
[ -n "$found" ] && [ -n "$cache" ]
pass_if $? "its VST scanner lists Swivelo" "${found:-nothing found}; $(echo "$cache" | grep -o -E '(name|creator|id)="[^"]*"' | tr '\n' ' ')"

status=0
for step in create reload; do
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash -c "$(declare -f run_ardour_tool); ARDOUR_LIB=$ARDOUR_LIB; run_ardour_tool $ARDOUR_LIB/luasession '$HOSTS_DIR/ardour-session.lua' '$WORK' '$VST' $step '$HOSTS_DIR'" \
        >>"$WORK/session.log" 2>&1
    last=$?
    [ "$last" = 0 ] || status=$last
done
grep -v -E "encoder is not available|Reasonable Synth|Butler drops|Ignored automation data|Vamp::HostExt" "$WORK/session.log"
fact() { grep "^FACT $1 " "$WORK/session.log" | head -n 1 | cut -d' ' -f3-; }
reason="$(grep -i -E "swivelo|gtk|refus" "$WORK/session.log" | grep -v "^FACT" | sort -u | head -n 3 | tr '\n' ' ')"
[ "$status" = 124 ] && reason="the session tool hung (5 min); $reason"
[ "$status" = 0 ] || [ "$status" = 124 ] || reason="the session tool ended with status $status; $reason"

[ "$(fact inserted)" = yes ] && [ "$(fact parameters)" = 624 ]
pass_if $? "inserted on a stereo track" \
    "inserted: $(fact inserted), parameters: $(fact parameters)${reason:+; $reason}"

[ "$(fact mode-set)" = true ] && [ -n "$(fact mode-read)" ] && [ "$(fact mode-read)" != "$(fact mode-default)" ]
pass_if $? "LFO Type set to Fixed through Ardour's plug-in insert (what its generic controls use)" \
    "parameter $(fact mode-parameter) from $(fact mode-default), set: $(fact mode-set), reads back $(fact mode-read)"

# check_render FILE CHECK: a row for an export of a centred sine.
check_render() {
    local balances
    if [ -f "$1" ]; then
        balances="$(balance_moves "$1")"
        pass_if $? "$2" "balance per 0.25 s: $balances"
    else
        row "$2" FAIL "no export at $1${reason:+; $reason}"
    fi
}
check_render "$WORK/out/rendered.flac" "render: 8 s of a centred sine through Swivelo, the balance moves"

[ "$(fact saved)" = true ] && [ "$(fact reloaded)" = true ] && [ "$(fact mode-after-reload)" = "$(fact mode-read)" ]
pass_if $? "save, close and reload the session: Swivelo is back with its state" \
    "saved: $(fact saved), reloaded with Swivelo: $(fact reloaded), LFO Type after reload $(fact mode-after-reload) (before $(fact mode-read))${reason:+; $reason}"

check_render "$WORK/out/reloaded.flac" "render after the reload, the balance moves"
