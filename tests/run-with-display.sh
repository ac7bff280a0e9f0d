#!/usr/bin/env bash
# Runs a GUI test command on the current display or, when none is set (CI,
# the README's test command on a headless machine), on a fresh Xvfb server
# with the screen `xvfb-run -a -s "-screen 0 1280x1024x24"` gives. The server
# picks its own free display number (-displayfd), so tests that ctest runs in
# parallel, here or in another build on the same machine, never race for one
# as xvfb-run -a can. Listing the tests needs no display at all.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Under LeakSanitizer, the toolkit libraries' lifetime caches are not ours.
# Its tracking of dynamic TLS blocks is off (intercept_tls_get_addr=0): it
# guesses a block's bounds from a header this glibc no longer writes, so it
# never finds a range to scan, except when a block happens to start 16 bytes
# past a page; then it reads the allocator's header as bounds and the leak
# check itself crashes at exit ("Tracer caught signal 11", a DTLS range near
# address 0), about once in 30 to 100 runs of a process that loads the GL
# stack. Turned off, it loses nothing.
export LSAN_OPTIONS="suppressions=$here/lsan-gui.supp:print_suppressions=0:intercept_tls_get_addr=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# --no-display: run the command with no display at all.
if [ "${1:-}" = "--no-display" ]; then
  shift
  unset DISPLAY WAYLAND_DISPLAY
  exec "$@"
fi
for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then
    exec "$@"
  fi
done
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

fifo_dir="$(mktemp -d)"
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$fifo_dir"
}
trap cleanup EXIT
display_number=""
if ! read -r -t 30 display_number <"$fifo_dir/display" || [ -z "$display_number" ]; then
  echo "run-with-display: Xvfb did not start" >&2
  cat "$fifo_dir/xvfb.log" >&2 || true
  exit 1
fi
export DISPLAY=":$display_number"
status=0
"$@" || status=$?
exit "$status"
