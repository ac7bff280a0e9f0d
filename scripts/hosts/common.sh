# Shared by the host trials in this folder (sourced, not run).
#
# row CHECK RESULT DETAIL: one line of the table, for try-in-hosts.sh to
# collect (RESULT: PASS, FAIL, HOST, N/A or TRIAL, as its header says); HOST
# names the host.
row() {
    local detail
    detail="$(printf '%s' "$3" | tr '\t\n' '  ')"
    printf 'ROW\t%s\t%s\t%s\t%s\n' "$HOST" "$1" "$2" "$detail"
}

# pass_if CONDITION_STATUS CHECK DETAIL: a row that passes when the status is 0.
pass_if() {
    if [ "$1" = 0 ]; then row "$2" PASS "$3"; else row "$2" FAIL "$3"; fi
}

# Ardour's own environment, as its wrapper scripts set it.
ARDOUR_LIB=/usr/lib/ardour7
run_ardour_tool() {
    env LD_LIBRARY_PATH="$ARDOUR_LIB" ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
        ARDOUR_DLL_PATH="$ARDOUR_LIB" VAMP_PATH="$ARDOUR_LIB/vamp" "$@"
}

# balance_moves FILE: prints the balance per 0.25 s and returns 0 when it
# moves by more than 0.1 (a centred source through a panning plug-in).
balance_moves() {
    local balances
    balances="$(python3 "$HOSTS_DIR/balance.py" "$1" 0.25)" || return 1
    echo "$balances"
    python3 -c 'import sys; b = [float(v) for v in sys.argv[1:]]; sys.exit(0 if b and max(b) - min(b) > 0.1 else 1)' \
        $balances
}

# start_display_and_jack WORK NAME: a private Xvfb (DISPLAY exported) and a
# JACK server on its dummy backend (JACK_DEFAULT_SERVER exported; no sound
# card needed), both ended when the script exits.
TRIAL_PIDS=()
# Ends them and waits (a JACK server killed before it has left its registry
# fills it).
stop_trial_processes() {
    [ ${#TRIAL_PIDS[@]} -eq 0 ] && return
    kill "${TRIAL_PIDS[@]}" 2>/dev/null
    local pid alive
    for _ in $(seq 50); do
        alive=0
        for pid in "${TRIAL_PIDS[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ "$alive" = 0 ] && return 0
        sleep 0.1
    done
    kill -9 "${TRIAL_PIDS[@]}" 2>/dev/null
}
start_display_and_jack() {
    trap 'stop_trial_processes' EXIT
    exec 3>"$1/xvfb-display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$1/xvfb.log" 2>&1 &
    TRIAL_PIDS+=($!)
    exec 3>&-
    for _ in $(seq 50); do [ -s "$1/xvfb-display" ] && break; sleep 0.1; done
    # JACK keeps at most 8 servers of a user in a registry and reclaims the
    # entry of a server that died only for a new server of the same name:
    # trials use fixed names. A server that does not come up is started again.
    export DISPLAY=":$(cat "$1/xvfb-display")" JACK_DEFAULT_SERVER="$2"
    local attempt
    for attempt in 1 2 3; do
        jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$1/jack-$attempt.log" 2>&1 &
        TRIAL_PIDS+=($!)
        jack_wait -w -t 20 >/dev/null 2>&1 && return 0
        kill "$!" 2>/dev/null
    done
    echo "JACK server $JACK_DEFAULT_SERVER did not come up" >&2
}

HOSTS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
