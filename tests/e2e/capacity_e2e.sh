#!/usr/bin/env bash
# End-to-end test of the window at a capacity of a million digits under a virtual X server.
# config.ini holds the capacity word 1000000, visible digits 999900 and rounding 50, and an empty
# input. For each expression (2^3321500: 999873 digits; 3^2000000*7: 954244 digits) the test
# types it into the input box, presses Enter and waits for the clipboard to hold exactly what
# ziffrant-calc prints with the same settings, then copies the input box (Ctrl+A, Ctrl+C) and
# checks that it holds the same text; the times from Enter to both are printed.
#   capacity_e2e.sh <path to ziffrant> <path to ziffrant-calc>
set -euo pipefail

now_ms() { date +%s%3N; }

if [ "${1:-}" = "--inside" ]; then
  prog=$2
  log=$PWD/ziffrant.log
  pid=""
  fail() {
    echo "FAIL: $*" >&2
    [ -s "$log" ] && sed 's/^/  ziffrant: /' "$log" | tail -n 20 >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
  }
  QT_QPA_PLATFORM=xcb "$prog" >>"$log" 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 600); do
    win=$(xdotool search --onlyvisible --name '^Ziffrant$' 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.05
  done
  [ -n "$win" ] || fail "no window named Ziffrant"
  # No window manager runs here: the pointer over the window and the input focus on it.
  xdotool mousemove --window "$win" 40 60
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3
  n=0
  while IFS= read -r expression; do
    n=$((n + 1))
    printf 'before' | xclip -selection clipboard 2>/dev/null
    # The input box holds the last result: select it all and type over it.
    xdotool key ctrl+a
    xdotool type --delay 20 -- "$expression"
    sleep 0.3
    pressed=$(now_ms)
    xdotool key Return
    got=""
    for _ in $(seq 1200); do
      xclip -o -selection clipboard > clip 2>/dev/null || true
      if cmp -s clip "expected$n"; then
        got=1
        break
      fi
      kill -0 "$pid" 2>/dev/null || fail "the window ended during $expression"
      sleep 0.05
    done
    took=$(($(now_ms) - pressed))
    [ -n "$got" ] || fail "after 60 s the clipboard holds $(wc -c < clip) characters ($(head -c 40 clip)…), not the $(wc -c < "expected$n") of ziffrant-calc for $expression"
    # The input box holds the result: copied from it with Ctrl+A, Ctrl+C it is the same text.
    printf 'before' | xclip -selection clipboard 2>/dev/null
    xdotool key ctrl+a ctrl+c
    got=""
    for _ in $(seq 600); do
      xclip -o -selection clipboard > clip 2>/dev/null || true
      if cmp -s clip "expected$n"; then
        got=1
        break
      fi
      sleep 0.05
    done
    boxed=$(($(now_ms) - pressed))
    [ -n "$got" ] || fail "the input box does not hold the result of $expression: Ctrl+A, Ctrl+C gave $(wc -c < clip) characters ($(head -c 40 clip)…)"
    echo "$expression: the result ($(wc -c < "expected$n") characters) was on the clipboard $took ms after Enter," \
      "and copied back from the input box $boxed ms after Enter"
  done < expressions
  xdotool key alt+F4 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit 0
fi

prog=$(readlink -f "$1")
calc=$(readlink -f "$2")
self=$(readlink -f "$0")
for tool in Xvfb xdotool xclip python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
cd "$work"

# config.ini: visible digits 999900, rounding 50, an empty input, three reserved zeros, three
# buffers of one blank, then the capacity word.
python3 - <<'EOF'
import struct
data = struct.pack("<II", 999900, 50) + b"\x00" + struct.pack("<III", 0, 0, 0) + b"\x01 " * 3
data += struct.pack("<I", 1000000)
open("config.ini", "wb").write(data)
EOF

printf '%s\n' '2^3321500' '3^2000000*7' > expressions
n=0
while IFS= read -r expression; do
  n=$((n + 1))
  "$calc" --capacity 1000000 --rounding 50 --visible-digits 999900 "$expression" | tr -d '\n' > "expected$n"
  [ -s "expected$n" ] || { echo "FAIL: ziffrant-calc gave nothing for $expression" >&2; exit 1; }
done < expressions

"${self%/*}/with_x.sh" "$self" --inside "$prog"
echo "PASS: at a capacity of a million digits the window gives ziffrant-calc's results"
