#!/usr/bin/env bash
# The window program's command line, with no display anywhere: --help and --version answer and
# exit, an unknown option is refused with status 2 and a hint, a failed write ends with status 1.
#   options_e2e.sh <path to ziffrant> <version>
set -euo pipefail
prog=$1
version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$prog" --help >help.txt 2>err.txt || fail "--help: status $?"
grep -q '^Usage: ziffrant ' help.txt || fail "--help: $(head -n1 help.txt)"
grep -q -- '--user-folder' help.txt || fail "--help does not name --user-folder"
[ ! -s err.txt ] || fail "--help wrote to standard error: $(cat err.txt)"

"$prog" --version >version.txt || fail "--version: status $?"
[ "$(sed -n 1p version.txt)" = "ziffrant (Ziffrant) $version" ] || fail "--version: $(sed -n 1p version.txt)"
[ "$(sed -n 2p version.txt)" = "Copyright (C) 2026 The Ziffrant developers" ] || fail "--version: $(sed -n 2p version.txt)"
grep -q '^License: MIT\.' version.txt || fail "--version names no licence"

for args in "--frobnicate" "--user-folder --frobnicate" "extra"; do
  status=0
  # shellcheck disable=SC2086
  "$prog" $args >out.txt 2>err.txt || status=$?
  [ "$status" = 2 ] || fail "'$args': status $status, not 2"
  grep -q "^Try 'ziffrant --help'\.$" err.txt || fail "'$args' gives no hint: $(cat err.txt)"
  [ ! -s out.txt ] || fail "'$args' wrote to standard output"
done

if [ -e /dev/full ]; then
  for option in --help --version; do
    status=0
    "$prog" "$option" >/dev/full 2>err.txt || status=$?
    [ "$status" = 1 ] || fail "$option >/dev/full: status $status, not 1"
    grep -qx 'ziffrant: write error' err.txt || fail "$option >/dev/full: $(cat err.txt)"
  done
fi

# Without an option and without a display: a clear message, no window, status 1.
status=0
"$prog" >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] || fail "no display: status $status"
grep -q 'no display' err.txt || fail "no display: $(cat err.txt)"
[ ! -e config.ini ] || fail "a settings file was written without a window"
echo "PASS: --help, --version, unknown options, write errors, no display"
