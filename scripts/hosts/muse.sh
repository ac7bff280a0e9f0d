#!/usr/bin/env bash
# MusE 4 (a Qt host without GTK 2) with JACK's dummy backend: loads Swivelo
# from a project with its editor open, checks the editor inside MusE's
# window (the editor process's window in it: editor_window.py), clicks past
# the about screen, takes a screenshot and quits from MusE's File menu
# (status 0, the editor process ends with MusE).
#     muse.sh VST_FOLDER WORK_FOLDER
set -uo pipefail
HOST="MusE 4"
source "$(dirname "$0")/common.sh"
VST="$1"
WORK="$2"
mkdir -p "$WORK/out"

# MusE's own process and the modules it loads must not carry GTK 2.
gtk2=""
for f in /usr/bin/muse /usr/lib/muse/modules/*.so; do
    ldd "$f" | grep -q "libgtk-x11-2.0" && gtk2="$gtk2 $f"
done
[ -z "$gtk2" ]
pass_if $? "no GTK 2 in MusE or its modules" "${gtk2:-ldd of /usr/bin/muse and /usr/lib/muse/modules/*.so shows no libgtk-x11-2.0}"

MUSE_HOME="$WORK/muse-home"
mkdir -p "$MUSE_HOME/.config/MusE/MusE" "$WORK/muse-runtime"
chmod 700 "$WORK/muse-runtime"
# No tips dialog over the windows; MusE fills in the rest of its settings.
cat >"$MUSE_HOME/.config/MusE/MusE/MusE-seq.cfg" <<'CFG'
<?xml version="1.0"?>
<muse version="3.3">
  <configuration>
    <didYouKnow>0</didYouKnow>
    <showSplashScreen>0</showSplashScreen>
  </configuration>
</muse>
CFG
# MusE's default project with Swivelo in the output's effect rack, its own
# editor ("native GUI") open: MusE restores both when it loads the project.
PROJECT="$WORK/swivelo-trial.med"
sed -e '/<\/AudioOutput>/i\      <plugin file="Swivelo" label="Swivelo" channel="2">\n        <nativegui>1</nativegui>\n      </plugin>' \
    -e 's|<sampleRate>[0-9]*</sampleRate>|<sampleRate>48000</sampleRate>|' /usr/share/muse/templates/default.med >"$PROJECT"

# MusE needs JACK (its dummy driver wants a real-time clock device that a
# container lacks). MusE runs on an X server of its own, so xdotool and
# import reach the same display.
start_display_and_jack "$WORK" swivelo-muse
export HOME="$MUSE_HOME" XDG_RUNTIME_DIR="$WORK/muse-runtime" LXVST_PATH="$VST"
muse -j -J "$PROJECT" >"$WORK/muse.log" 2>&1 &
MUSE_PID=$!
TRIAL_PIDS+=($MUSE_PID)
HOST_WINDOW="$(timeout 60 xdotool search --sync --name "Out 1:Swivelo" | head -n 1)"
if [ -z "$HOST_WINDOW" ]; then
    row "loads Swivelo from a project, its editor in MusE's window, painted" FAIL \
        "no editor window within 60 s; MusE's log: $(grep -E "Swivelo|assert|CRITICAL" "$WORK/muse.log" | head -n 5)"
else
    sleep 3
    size="$(xwininfo -id "$HOST_WINDOW" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')"
    # The editor is a window of the editor process (swivelo-editor, started
    # by the effect in MusE's process) inside MusE's window.
    judged="$(python3 "$HOSTS_DIR/editor_window.py" "$HOST_WINDOW" "$MUSE_PID")"
    EDITORS="$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import editor_window as e; print(" ".join(map(str, e.editor_processes(int(sys.argv[2])))))' "$HOSTS_DIR" "$MUSE_PID")"
    [ "${judged%%$'\t'*}" = PASS ] && [ "$size" = 499x669 ]
    pass_if $? "loads Swivelo from a project, its editor in MusE's window, painted" \
        "MusE's editor window $size: ${judged#*$'\t'}"
    # The first view is the about screen; a click anywhere goes on to the
    # editor proper: it reacts to the pointer inside MusE's window.
    eval "$(xdotool getwindowgeometry --shell "$HOST_WINDOW")"
    before="$(import -window "$HOST_WINDOW" -format %# info:-)"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    sleep 2
    after="$(import -window "$HOST_WINDOW" -format %# info:-)"
    import -window root "$WORK/out/muse-editor.png"
    [ -n "$before" ] && [ "$before" != "$after" ]
    pass_if $? "a click past the about screen" "the editor's pixels changed (screenshot $WORK/out/muse-editor.png)"
fi
# Quit from MusE's File menu (it has no shortcut for it), the editor still
# open, moved aside so that the menu is not under it. The places are those of
# MusE 4.1's default look in a 1152 x 921 main window.
MAIN_WINDOW="$(xdotool search --name "MusE Project" | head -n 1)"
if [ -n "$MAIN_WINDOW" ]; then
    [ -z "$HOST_WINDOW" ] || xdotool windowmove "$HOST_WINDOW" 760 40
    eval "$(xdotool getwindowgeometry --shell "$MAIN_WINDOW")"
    xdotool mousemove $((X + 20)) $((Y + 10)) click 1 sleep 1 mousemove $((X + 47)) $((Y + 408)) click 1
fi
for _ in $(seq 100); do kill -0 "$MUSE_PID" 2>/dev/null || break; sleep 0.1; done
CHECK="File, Quit with the editor open ends MusE with status 0, and its editor process with it"
if kill -0 "$MUSE_PID" 2>/dev/null; then
    kill "$MUSE_PID"
    wait "$MUSE_PID"
    row "$CHECK" FAIL "MusE was still running 10 s after File, Quit"
else
    wait "$MUSE_PID"
    status=$?
    left=""
    for _ in $(seq 50); do
        left=""
        for pid in ${EDITORS:-}; do
            # Still an editor (a pid may be taken again) and not a zombie.
            [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = swivelo-editor ] &&
                [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ] && left="$left $pid"
        done
        [ -z "$left" ] && break
        sleep 0.1
    done
    if [ "$status" -gt 128 ]; then said="signal $((status - 128))"; else said="status $status"; fi
    [ "$status" = 0 ] && [ -z "$left" ]
    pass_if $? "$CHECK" "MusE ended with $said; its editor processes ${EDITORS:-(none seen)}: ${left:+still running$left}${left:-ended}$( [ "$status" = 0 ] || echo "; its log: $(grep -i -E "swivelo|abort|signal|segment|assert" "$WORK/muse.log" | tail -n 5 | tr '\n' ' ')")"
fi
grep -E "Swivelo|swivelo|assert|CRITICAL" "$WORK/muse.log"
exit 0
