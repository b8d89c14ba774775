#!/usr/bin/env bash
# End-to-end test of the real window: starts ziffrant under a virtual X server in an empty
# folder, types «2+3*4» and Enter, reads «14» from the clipboard, presses "В&ыход" (Alt+ы) and
# checks the settings file the program left behind.
#   window_e2e.sh <path to ziffrant>
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  prog=$2
  log=$PWD/ziffrant.log
  fail() {
    echo "FAIL: $*" >&2
    [ -s "$log" ] && sed 's/^/  ziffrant: /' "$log" >&2
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
  }
  QT_QPA_PLATFORM=xcb "$prog" >"$log" 2>&1 &
  pid=$!

  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Ziffrant$' 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window named Ziffrant"
  # No window manager runs here: the pointer over the window and the input focus on it.
  xdotool mousemove --window "$win" 40 60
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3

  xdotool type --delay 30 '2+3*4'
  xdotool key Return

  clip=""
  for _ in $(seq 100); do
    clip=$(xclip -o -selection clipboard 2>/dev/null || true)
    [ "$clip" = "14" ] && break
    sleep 0.1
  done
  [ "$clip" = "14" ] || fail "clipboard holds '$clip', not 14"

  # "В&ыход": its mnemonic, Alt and the Cyrillic letter ы.
  xdotool key alt+Cyrillic_yeru
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the window did not close on В&ыход"
  fi
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  exit 0
fi

prog=$(readlink -f "$1")
self=$(readlink -f "$0")
for tool in xvfb-run xdotool xclip od; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset WAYLAND_DISPLAY
# The program's own sanitizer build may report leaks of the X and font libraries at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
xvfb-run -a -s "-screen 0 1024x768x24" "$self" --inside "$prog"

# The settings file: 100 visible digits, rounding 50, the input «14», three reserved zeros,
# three buffers of one blank.
expected="64 00 00 00 32 00 00 00 02 31 34 00 00 00 00 00 00 00 00 00 00 00 00 01 20 01 20 01 20"
[ -f config.ini ] || { echo "FAIL: no config.ini" >&2; exit 1; }
actual=$(od -An -v -tx1 config.ini | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
if [ "$actual" != "$expected" ]; then
  echo "FAIL: config.ini holds: $actual" >&2
  echo "      expected:         $expected" >&2
  exit 1
fi
echo "PASS: 2+3*4 gave 14 on the clipboard; В&ыход saved config.ini"
