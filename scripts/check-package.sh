#!/usr/bin/env bash
# Checks the packages that scripts/package.sh made:
#   - the Debian package, unpacked with dpkg-deb -x into an empty root: its
#     fields, the bundle's four files in /usr/lib/vst/Swivelo.vst with
#     Debian's modes, everything owned by root, the documentation, binaries
#     stripped with no RPATH and no path into the build folder;
#   - lintian finds no error (its warnings and information are printed);
#   - the installed Swivelo.so loaded by the project's test programs from
#     the build folder: the host-level table (identity, parameters, programs,
#     chunks, processing), a render of the factory bank, and the editor opened
#     and closed in the Xlib test host under a private Xvfb, where the editor
#     process that runs must be the installed one;
#   - the archive beside it: Swivelo.vst/ alone at its top with the four
#     files, and its module passes the host-level table.
# Usage: scripts/check-package.sh <swivelo_*_amd64.deb> [build-dir]
#        (build-dir: the one holding the test programs; the package's folder
#        by default)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$#" -lt 1 ] || [ "$#" -gt 2 ] || [ ! -f "$1" ]; then
  echo "usage: $0 <swivelo_*_amd64.deb> [build-dir]" >&2
  exit 2
fi
deb="$(realpath "$1")"
build_dir="$(realpath "${2:-$(dirname "$deb")}")"

work="$(realpath "$(mktemp -d)")"
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() {
  echo "ok   $*"
  passed=$((passed + 1))
}
fail() {
  echo "FAIL $*"
  failed=$((failed + 1))
}
# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
  local what="$1"
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# Succeeds when the command fails.
none() { ! "$@"; }
# Prints a program's output indented under the check lines.
indent() { sed 's/^/    /'; }

binaries_rel=Contents/x86_64-linux
bundle_files=(
  "$binaries_rel/Swivelo.so"
  "$binaries_rel/swivelo-editor"
  Contents/Resources/VstBank.fxb
)
# The mode each file of the bundle must have.
expected_mode() {
  case "$1" in
  */swivelo-editor) echo 755 ;;
  *) echo 644 ;;
  esac
}

# A bundle's files are there with their modes, its folders 0755.
check_bundle_layout() {
  local bundle="$1" label="$2" file mode
  for file in "${bundle_files[@]}"; do
    if [ ! -f "$bundle/$file" ]; then
      fail "$label: $file is there"
      continue
    fi
    mode="$(stat -c %a "$bundle/$file")"
    check "$label: $file is there with mode $(expected_mode "$file") (has $mode)" \
      test "$mode" = "$(expected_mode "$file")"
  done
  local wrong
  wrong="$(find "$bundle" -type d ! -perm 755)"
  check "$label: every folder has mode 755${wrong:+ (not: $wrong)}" test -z "$wrong"
}

# The package's module through the host-level table.
check_host_table() {
  local module="$1" label="$2" output status=0
  output="$("$build_dir/tests/swivelo-host-check" --module "$module" 2>&1)" || status=$?
  indent <<<"$output"
  check "$label: the host-level table passes (exit status $status)" test "$status" -eq 0
  check "$label: its identity row passes" grep -qx 'ok   identity' <<<"$output"
}

echo "== $deb"

# --- the package's fields and files ----------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is swivelo" test "$(field Package)" = swivelo
check "Architecture is amd64" test "$(field Architecture)" = amd64
check "Section is sound" test "$(field Section)" = sound
check "Priority is optional" test "$(field Priority)" = optional
check "Maintainer is set" test -n "$(field Maintainer)"
depends="$(field Depends)"
for library in libc6 libstdc++6 libwxbase3.2-1 libwxgtk3.2-1 libgtk-3-0; do
  check "Depends names $library" grep -q "\\b$library\\b" <<<"$depends"
done
description_lines="$(field Description | wc -l)"
check "Description has a synopsis and a long description" test "$description_lines" -gt 3

not_root="$(dpkg-deb -c "$deb" | awk '$2 != "root/root" { print $6 }')"
check "every entry belongs to root/root${not_root:+ (not: $not_root)}" test -z "$not_root"

root="$work/root"
mkdir "$root"
dpkg-deb -x "$deb" "$root"
bundle="$root/usr/lib/vst/Swivelo.vst"
check_bundle_layout "$bundle" "deb"
check "deb: /usr/share/doc/swivelo/copyright" test -f "$root/usr/share/doc/swivelo/copyright"
check "deb: /usr/share/doc/swivelo/changelog.Debian.gz" gzip -t "$root/usr/share/doc/swivelo/changelog.Debian.gz"
outside="$(find "$root" ! -type d -printf '/%P\n' | grep -v -e '^/usr/lib/vst/Swivelo\.vst/' \
  -e '^/usr/share/doc/swivelo/' -e '^/usr/share/lintian/overrides/swivelo$' || true)"
check "deb: nothing installed but the bundle and its documentation${outside:+ (also: $outside)}" test -z "$outside"

for file in "${bundle_files[@]:0:2}"; do
  path="$bundle/$file"
  [ -f "$path" ] || continue
  check "deb: $file is stripped" grep -q ', stripped' <<<"$(file -b "$path")"
  check "deb: $file has no RPATH or RUNPATH" none grep -qE '\((RPATH|RUNPATH)\)' <<<"$(readelf -d "$path")"
  check "deb: $file names no path in the build folder" none grep -qaF "$build_dir/" "$path"
done

# --- lintian ---------------------------------------------------------------
echo "-- lintian"
lintian_status=0
lintian_output="$(lintian --fail-on error --display-info "$deb" 2>&1)" || lintian_status=$?
{ grep -v '^running with root privileges' <<<"$lintian_output" || true; } | indent
check "lintian reports no error (exit status $lintian_status)" test "$lintian_status" -eq 0

# --- the installed module in the project's test programs --------------------
module="$bundle/$binaries_rel/Swivelo.so"
editor="$bundle/$binaries_rel/swivelo-editor"
for program in tests/swivelo-host-check tools/swivelo-plugin-render tests/swivelo-xlib-test-host; do
  if [ ! -x "$build_dir/$program" ]; then
    fail "$build_dir/$program is built (configure with SWIVELO_BUILD_TESTS=ON)"
    echo "check-package: $passed passed, $failed failed"
    exit 1
  fi
done

echo "-- host-level table: $module"
check_host_table "$module" "deb"

echo "-- render of the factory bank"
render_status=0
render_output="$("$build_dir/tools/swivelo-plugin-render" "$work/render.wav" --module "$module" \
  --seconds-per-program 0.1 2>&1)" || render_status=$?
indent <<<"$render_output"
check "render: exit status 0 (has $render_status)" test "$render_status" -eq 0
check "render: prints \"wrote\"" grep -q '^wrote ' <<<"$render_output"
check "render: the WAV file is written" test -s "$work/render.wav"

echo "-- the editor in the Xlib test host, under Xvfb"
# Notes whether a process runs the installed editor executable while the
# host runs (other builds' editors on this machine run other files).
(
  while [ ! -e "$work/host-ended" ]; do
    # (find fails on kernel threads and on processes of other users: only
    # what it prints counts)
    if [ -n "$(find /proc/[0-9]*/exe -maxdepth 0 -lname "$editor" 2>/dev/null || true)" ]; then
      touch "$work/installed-editor-ran"
      break
    fi
    sleep 0.02
  done
) &
watcher=$!
host_status=0
host_output="$(bash "$repo/tests/run-with-display.sh" "$build_dir/tests/swivelo-xlib-test-host" --module "$module" \
  --scenario open-close 2>&1)" || host_status=$?
touch "$work/host-ended"
wait "$watcher" || true
indent <<<"$host_output"
check "editor: the host ends with status 0 (has $host_status)" test "$host_status" -eq 0
check "editor: no check failed" none grep -q '^FAIL ' <<<"$host_output"
for line in "first open: effEditOpen answers 1" \
  "first open: the editor paints in the host's window at 499 x 669" \
  "reopening 3: the editor paints in the host's window at 499 x 669" \
  "effClose leaves no child process"; do
  check "editor: $line" grep -qxF "ok $line" <<<"$host_output"
done
check "editor: the process that ran is the installed $binaries_rel/swivelo-editor" \
  test -e "$work/installed-editor-ran"

# --- the archive ------------------------------------------------------------
version="$(field Version)"
tgz="$(dirname "$deb")/Swivelo-${version%-*}-linux-x86_64.tar.gz"
echo "== $tgz"
if [ ! -f "$tgz" ]; then
  fail "the archive is there"
else
  elsewhere="$(tar -tzf "$tgz" | grep -v '^Swivelo\.vst/' || true)"
  check "tgz: everything is under Swivelo.vst/${elsewhere:+ (also: $elsewhere)}" test -z "$elsewhere"
  files="$(tar -tzf "$tgz" | grep -v '/$' | sort)"
  expected="$(printf 'Swivelo.vst/%s\n' "${bundle_files[@]}" | sort)"
  check "tgz: holds the four files of the bundle and nothing else" test "$files" = "$expected"
  mkdir "$work/user"
  tar -xzf "$tgz" -C "$work/user"
  check_bundle_layout "$work/user/Swivelo.vst" "tgz"
  check_host_table "$work/user/Swivelo.vst/$binaries_rel/Swivelo.so" "tgz"
fi

echo "check-package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
