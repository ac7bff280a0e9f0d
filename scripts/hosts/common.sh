# Shared by the host trials in this folder (sourced, not run).
#
# row CHECK PASS|FAIL DETAIL: one line of the table, for try-in-hosts.sh to
# collect; HOST names the host.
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

HOSTS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
