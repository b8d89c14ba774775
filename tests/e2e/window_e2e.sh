#!/usr/bin/env bash
# End-to-end test of the real window under a virtual X server, each run in an empty folder:
#  1. types «2+3*4» and Enter, reads «14» from the clipboard; Ctrl+Z brings «2+3*4» back (read
#     with Ctrl+A, Ctrl+C); Enter again; the window made larger with xdotool gives the input box
#     the room (the box's white area is measured on a capture of the window); "В&ыход" (Alt+ы)
#     ends it and config.ini holds what the layout says;
#  2. with a 1 MB and a 10 MB input in config.ini: the time until the window shows and the time
#     from Alt+ы until the program has ended, each printed and held to a bound; the input comes
#     back unchanged in config.ini.
#   window_e2e.sh <path to ziffrant>
# ZIFFRANT_E2E_BOUND_MS is the bound on each big-input time (default 5000, 15000 for a
# sanitizer build, whose unoptimised text conversions alone take seconds for 10 MB): far above
# what a loaded machine needs (well under a second unloaded for an optimised build), far below
# what a window that lays out or copies the whole text on every key takes (seconds to minutes).
set -euo pipefail

now_ms() { date +%s%3N; }

# Writes config.ini: 100 visible digits, rounding 50, an input of $1 bytes of «1234567,89+»
# repeated, three reserved zeros, three buffers of one blank.
write_big_settings() {
  python3 - "$1" <<'EOF'
import struct, sys
n = int(sys.argv[1])
unit = b"1234567,89+"
text = (unit * (n // len(unit) + 1))[:n]
data = struct.pack("<II", 100, 50) + b"\xff\xff\xff" + struct.pack("<I", n) + text
data += struct.pack("<III", 0, 0, 0) + b"\x01 " * 3
open("config.ini", "wb").write(data)
EOF
}

# The white text area of the input box on a capture of the window, "width height": the white
# run through the middle of the window's upper half, down and across (the box's text, a short
# result at its top left, lies outside both runs).
white_area() {
  import -window "$1" ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    end = pos
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
pos += 1
w, h = int(fields[1]), int(fields[2])
white = lambda x, y: data[pos + 3 * (w * y + x): pos + 3 * (w * y + x) + 3] == b"\xff\xff\xff"
x, y = w // 2, h // 3
if not white(x, y):
    print(0, 0); sys.exit()
top = bottom = y
while top > 0 and white(x, top - 1): top -= 1
while bottom < h - 1 and white(x, bottom + 1): bottom += 1
y = (top + bottom) // 2
left = right = x
while left > 0 and white(left - 1, y): left -= 1
while right < w - 1 and white(right + 1, y): right += 1
print(right - left + 1, bottom - top + 1)
'
}

if [ "${1:-}" = "--inside" ]; then
  prog=$2
  mode=$3
  log=$PWD/ziffrant.log
  fail() {
    echo "FAIL: $*" >&2
    [ -s "$log" ] && sed 's/^/  ziffrant: /' "$log" >&2
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
  }
  started=$(now_ms)
  QT_QPA_PLATFORM=xcb "$prog" >"$log" 2>&1 &
  pid=$!

  win=""
  for _ in $(seq 600); do
    win=$(xdotool search --onlyvisible --name '^Ziffrant$' 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.02
  done
  [ -n "$win" ] || fail "no window named Ziffrant"
  shown=$(( $(now_ms) - started ))
  # No window manager runs here: the pointer over the window and the input focus on it.
  xdotool mousemove --window "$win" 40 60
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3

  read_clipboard() {  # waits up to 10 s for the clipboard to hold $1
    clip=""
    for _ in $(seq 100); do
      clip=$(xclip -o -selection clipboard 2>/dev/null || true)
      [ "$clip" = "$1" ] && return 0
      sleep 0.1
    done
    return 1
  }

  if [ "$mode" = "small" ]; then
    xdotool type --delay 30 '2+3*4'
    xdotool key Return
    read_clipboard 14 || fail "clipboard holds '$clip', not 14"
    # Undo right after "=": the expression comes back, as one step.
    xdotool key ctrl+z
    sleep 0.2
    xdotool key ctrl+a ctrl+c
    read_clipboard '2+3*4' || fail "after Ctrl+Z the input box holds '$clip', not 2+3*4"
    xdotool key Return
    read_clipboard 14 || fail "the expression brought back gave '$clip', not 14"

    # Larger by 240 x 160: the input box takes all of it.
    read -r boxWidth boxHeight < <(white_area "$win")
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool windowsize --sync "$win" $((WIDTH + 240)) $((HEIGHT + 160)) 2>/dev/null ||
      xdotool windowsize "$win" $((WIDTH + 240)) $((HEIGHT + 160))
    [ "$boxWidth" -gt 100 ] && [ "$boxHeight" -gt 50 ] || fail "no input box found ($boxWidth x $boxHeight)"
    grown_as_expected() {
      [ $((grownWidth - boxWidth)) -ge 230 ] && [ $((grownWidth - boxWidth)) -le 250 ] &&
        [ $((grownHeight - boxHeight)) -ge 150 ] && [ $((grownHeight - boxHeight)) -le 170 ]
    }
    # A loaded machine may lay the window out and paint it some time after the resize: up to
    # 10 s for the capture to show the grown box.
    for _ in $(seq 50); do
      sleep 0.2
      read -r grownWidth grownHeight < <(white_area "$win")
      grown_as_expected && break
    done
    grown_as_expected || fail "the input box went from $boxWidth x $boxHeight to $grownWidth x $grownHeight"
    echo "input box ${boxWidth}x${boxHeight} -> ${grownWidth}x${grownHeight} after +240x+160"
  fi

  # "В&ыход": its mnemonic, Alt and the Cyrillic letter ы. A US keymap has no ы: xdotool lends
  # it a spare key for the moment of the press, and now and then the program reads the key after
  # the keymap is back, so a press that shows no effect for 2 s is made once more. The time runs
  # from the first press.
  pressed=$(now_ms)
  for press in 1 2; do
    xdotool key alt+Cyrillic_yeru
    for _ in $(seq $((press == 1 ? 100 : 1400))); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.02
    done
    kill -0 "$pid" 2>/dev/null || break
    [ "$press" -eq 1 ] && echo "Alt+ы showed no effect within 2 s; pressed again" >&2
  done
  kill -0 "$pid" 2>/dev/null && fail "the window did not close on В&ыход"
  ended=$(( $(now_ms) - pressed ))
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  echo "$shown $ended" > timings
  exit 0
fi

prog=$(readlink -f "$1")
self=$(readlink -f "$0")
for tool in Xvfb xdotool xclip od import python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
defaultBound=5000
ldd "$prog" 2>/dev/null | grep -q 'libasan' && defaultBound=15000
bound=${ZIFFRANT_E2E_BOUND_MS:-$defaultBound}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
# The program's own sanitizer build may report leaks of the X and font libraries at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

mkdir "$work/small"
cd "$work/small"
"${self%/*}/with_x.sh" "$self" --inside "$prog" small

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
echo "PASS: 2+3*4 gave 14 on the clipboard, Ctrl+Z brought it back, the box grew with the window; В&ыход saved config.ini"

for size in 1000000 10000000; do
  mkdir "$work/big$size"
  cd "$work/big$size"
  write_big_settings "$size"
  cp config.ini loaded.ini
  "${self%/*}/with_x.sh" "$self" --inside "$prog" big
  read -r shown ended < timings
  echo "input of $size bytes: window shown after $shown ms, ended $ended ms after Alt+ы"
  cmp -s config.ini loaded.ini || { echo "FAIL: the input of $size bytes did not come back unchanged" >&2; exit 1; }
  if [ "$shown" -gt "$bound" ] || [ "$ended" -gt "$bound" ]; then
    echo "FAIL: with an input of $size bytes the window took $shown ms to show and $ended ms to end (bound $bound ms)" >&2
    exit 1
  fi
done
echo "PASS: big inputs shown and ended within $bound ms each, and saved unchanged"
