#!/usr/bin/env bash
# End-to-end test of the kept history: starts ziffrant under a virtual X server in an empty
# folder, types «2+3» and Enter, closes the window with Esc, checks history.txt, starts the
# program again, opens the history ("&История", Alt+и) and reads its text through the
# clipboard (Ctrl+A, Ctrl+C).
#   history_e2e.sh <path to ziffrant>
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  prog=$2
  log=$PWD/ziffrant.log
  pid=""
  fail() {
    echo "FAIL: $*" >&2
    [ -s "$log" ] && sed 's/^/  ziffrant: /' "$log" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
  }
  # Starts the program and waits for a visible window with this name; sets pid and win.
  start() {
    QT_QPA_PLATFORM=xcb "$prog" >>"$log" 2>&1 &
    pid=$!
    win=$(wait_window '^Ziffrant$') || fail "no window named Ziffrant"
    focus "$win"
  }
  wait_window() {
    local found=""
    for _ in $(seq 100); do
      found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1 || true)
      [ -n "$found" ] && { echo "$found"; return 0; }
      kill -0 "$pid" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  # No window manager runs here: the pointer over the window and the input focus on it.
  focus() {
    xdotool mousemove --window "$1" 40 60
    timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.3
  }
  # Waits up to $2 tenths of a second (default 100) for the clipboard to hold $1; prints what
  # it holds otherwise.
  wait_clipboard() {
    local clip=""
    for _ in $(seq "${2:-100}"); do
      clip=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
      [ "$clip" = "$1" ] && return 0
      sleep 0.1
    done
    echo "$clip"
    return 1
  }
  wait_end() {
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the window did not close on $1"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
  }

  start
  xdotool type --delay 30 '2+3'
  xdotool key Return
  got=$(wait_clipboard 5) || fail "clipboard holds '$got', not 5"
  xdotool key Escape
  wait_end Esc

  # One archive string: the length 12, then «2+3 =», CR LF, «5», CR LF, CR LF.
  expected="0c 32 2b 33 20 3d 0d 0a 35 0d 0a 0d 0a"
  [ -f history.txt ] || fail "Esc left no history.txt"
  actual=$(od -An -v -tx1 history.txt | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  [ "$actual" = "$expected" ] || fail "history.txt holds: $actual, expected: $expected"

  start
  before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort || true)
  # "&История": its mnemonic, Alt and the Cyrillic letter и. A US keymap has no и: xdotool
  # lends it a spare key for the moment of the press, and now and then the program reads the
  # key after the keymap is back, so a press that opens nothing within 3 s is made again.
  # The history dialog is the first visible window that was not there before.
  dialog=""
  for press in 1 2 3; do
    xdotool key alt+Cyrillic_i
    for _ in $(seq 30); do
      dialog=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort | comm -13 <(echo "$before") - | tail -n1 || true)
      [ -n "$dialog" ] && break 2
      sleep 0.1
    done
  done
  [ -n "$dialog" ] || fail "the history dialog did not open"
  focus "$dialog"
  history=$(printf '2+3 =\n5\n')
  # Pressed again if the keys came before the dialog took the focus.
  for attempt in 1 2 3; do
    xdotool key ctrl+a ctrl+c
    got=$(wait_clipboard "$history" 30) && break
    [ "$attempt" = 3 ] && fail "the history dialog shows '$got'"
  done
  xdotool key Escape
  sleep 0.3
  focus "$win"
  xdotool key Escape
  wait_end "Esc after the history"
  exit 0
fi

prog=$(readlink -f "$1")
self=$(readlink -f "$0")
for tool in Xvfb xdotool xclip od; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset WAYLAND_DISPLAY
# The program's own sanitizer build may report leaks of the X and font libraries at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
"${self%/*}/with_x.sh" "$self" --inside "$prog"
echo "PASS: the history of 2+3 was kept by Esc and shown again after a restart"
