#!/usr/bin/env bash
# End-to-end test of a long calculation in the real window under a virtual X server. The
# calculation is a chain of powers at rounding 999 («1,0000001^1000000+…+1», each power a
# string of products at 1000 digits), made long enough with ziffrant-calc beforehand to take
# several seconds; it comes in through config.ini.
#  1. Enter starts it, and while it runs the window goes on: the calculation thread is there, the
#     progress bar's pixels change between two captures, and the window made larger is painted
#     (its new right margin looks like its left one). Esc stops it: the time from the key press
#     to the end of the calculation thread is printed and held to half a second. The window
#     stays open, the clipboard keeps what it held, and after closing, config.ini holds the
#     input unchanged and no history entry was made.
#  2. The close box (WM_DELETE_WINDOW) during a calculation stops it and closes the window,
#     which saves the input unchanged.
#  3. A shorter chain that ends in the window gives on the clipboard what ziffrant-calc prints.
# A chain of powers rather than of quotients: it is long for its length, so the input box holds
# little text and the time measured is the calculation's, not the layout of a long text.
#   calculation_e2e.sh <path to ziffrant> <path to ziffrant-calc>
# The method of step 1 is checked on itself: a window whose process is stopped (SIGSTOP) must
# fail the repaint check.
set -euo pipefail

now_ms() { date +%s%3N; }

# Image checks on a capture of the window (ppm from import), in python:
#   bar WIN                  the progress bar's band "top bottom left right" in pixels
#   region WIN T B L R       a digest of that region
#   margins WIN              "same" when the right margin column matches the left one, else
#                            "differ"
image() {
  local mode=$1 win=$2
  shift 2
  import -window "$win" -depth 8 ppm:- 2>/dev/null | python3 -c '
import hashlib, sys
mode, args = sys.argv[1], [int(a) for a in sys.argv[2:]]
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    end = pos
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
pos += 1
w, h = int(fields[1]), int(fields[2])
px = lambda x, y: data[pos + 3 * (w * y + x): pos + 3 * (w * y + x) + 3]
if mode == "bar":
    # Up the column at 130 of the 371 dialog units (below it only the dialog face, left of the
    # displays and right of the buttons): the first band that is not the face is the bar.
    x = w * 130 // 371
    face = px(x, h - 2)
    y = h - 2
    while y > 0 and px(x, y) == face: y -= 1
    bottom = y
    while y > 0 and px(x, y) != face: y -= 1
    print(y + 1, bottom, w * 7 // 371 + 2, w * 364 // 371 - 2)
elif mode == "region":
    t, b, l, r = args
    digest = hashlib.md5()
    for y in range(t, b + 1):
        digest.update(data[pos + 3 * (w * y + l): pos + 3 * (w * y + r + 1)])
    print(digest.hexdigest())
elif mode == "margins":
    same = all(px(2, y) == px(w - 3, y) for y in range(h))
    print("same" if same else "differ")
' "$mode" "$@"
}

# Sends WM_DELETE_WINDOW to a window, as a window manager does for the close box.
close_box() {
  python3 - "$1" <<'EOF'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(Event)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.l[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
event.xclient.l[1] = 0  # CurrentTime
x11.XSendEvent(display, int(sys.argv[1]), 0, 0, ctypes.byref(event))
x11.XFlush(display)
x11.XCloseDisplay(display)
EOF
}

# Writes config.ini: visible digits 1000, rounding 999, the input from the file $1, three
# reserved zeros, three buffers of one blank.
write_settings() {
  python3 - "$1" <<'EOF'
import struct, sys
text = open(sys.argv[1], "rb").read()
n = len(text)
if n < 255:
    prefix = bytes([n])
elif n < 0xFFFF:
    prefix = b"\xff" + struct.pack("<H", n)
else:
    prefix = b"\xff\xff\xff" + struct.pack("<I", n)
data = struct.pack("<II", 1000, 999) + prefix + text + struct.pack("<III", 0, 0, 0) + b"\x01 " * 3
open("config.ini", "wb").write(data)
EOF
}

# The input text of config.ini, written to the file $1.
read_settings_input() {
  python3 - "$1" <<'EOF'
import struct, sys
data = open("config.ini", "rb").read()
pos = 8
n = data[pos]; pos += 1
if n == 0xFF:
    n = struct.unpack_from("<H", data, pos)[0]; pos += 2
    if n == 0xFFFF:
        n = struct.unpack_from("<I", data, pos)[0]; pos += 4
open(sys.argv[1], "wb").write(data[pos:pos + n])
EOF
}

term='1,0000001^1000000+'
chain() {  # the term $1 times, then «1»
  python3 -c "import sys; sys.stdout.write(sys.argv[2] * int(sys.argv[1]) + '1')" "$1" "$term"
}

if [ "${1:-}" = "--inside" ]; then
  prog=$2
  mode=$3
  log=$PWD/ziffrant.log
  pid=""
  fail() {
    echo "FAIL: $*" >&2
    [ -s "$log" ] && sed 's/^/  ziffrant: /' "$log" | tail -n 20 >&2
    [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null
    exit 1
  }
  calculating() {  # the calculation thread is there
    grep -qx calculation /proc/"$pid"/task/*/comm 2>/dev/null
  }
  wait_for() {  # waits up to $1 tenths of a second for the command after it to succeed
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
      "$@" && return 0
      sleep 0.1
    done
    return 1
  }
  start() {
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
  }
  wait_end() {  # waits up to 30 s for the program to end with status 0
    wait_for 300 eval '! kill -0 "$pid" 2>/dev/null' || fail "the window did not close on $1"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
  }
  clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
  # Enter starts the calculation; it must still run once the window has let it go on (past the
  # moment a short calculation would have ended).
  calculate() {
    xdotool key Return
    wait_for 100 calculating || fail "Enter started no calculation thread"
    sleep 0.5
    calculating || fail "the calculation ended within half a second: it is too short for this test"
  }

  case "$mode" in
    esc)
      printf 'before' | xclip -selection clipboard 2>/dev/null
      start
      calculate
      # The progress bar moves: its band differs between two captures.
      read -r top bottom left right < <(image bar "$win")
      [ "$bottom" -gt "$top" ] || fail "no progress bar found"
      first=$(image region "$win" "$top" "$bottom" "$left" "$right")
      moved=""
      for _ in $(seq 100); do
        calculating || break
        [ "$(image region "$win" "$top" "$bottom" "$left" "$right")" != "$first" ] && { moved=1; break; }
        sleep 0.1
      done
      [ -n "$moved" ] || fail "the progress bar did not change while the calculation ran"
      calculating || fail "the calculation ended before the window was made larger"
      # Larger by 240 x 160 (from the screen's corner, so that all of it shows): the new area
      # is painted while the calculation runs.
      xdotool windowmove --sync "$win" 0 0 2>/dev/null || xdotool windowmove "$win" 0 0
      eval "$(xdotool getwindowgeometry --shell "$win")"
      xdotool windowsize --sync "$win" $((WIDTH + 240)) $((HEIGHT + 160)) 2>/dev/null ||
        xdotool windowsize "$win" $((WIDTH + 240)) $((HEIGHT + 160))
      wait_for 100 eval '[ "$(image margins "$win")" = same ]' ||
        fail "the window made larger was not painted while the calculation ran"
      calculating || fail "the calculation ended before Esc"
      pressed=$(now_ms)
      xdotool key Escape
      while calculating; do
        [ $(($(now_ms) - pressed)) -gt 10000 ] && fail "Esc did not stop the calculation within 10 s"
        sleep 0.005
      done
      stopped=$(($(now_ms) - pressed))
      echo "$stopped" > stopped_ms
      # Nothing more comes: the window stays open, the clipboard keeps its text.
      sleep 1
      kill -0 "$pid" 2>/dev/null || fail "Esc during a calculation closed the window"
      [ "$(clipboard)" = before ] || fail "after Esc the clipboard holds '$(clipboard | head -c 60)'"
      close_box "$win"
      wait_end "the close box"
      ;;
    close)
      start
      calculate
      pressed=$(now_ms)
      close_box "$win"
      wait_end "the close box during a calculation"
      echo $(($(now_ms) - pressed)) > closed_ms
      ;;
    ends)
      start
      xdotool key Return
      wait_for 600 eval '[ "$(clipboard)" = "$(cat expected)" ]' ||
        fail "the calculation gave '$(clipboard | head -c 60)' on the clipboard, not what ziffrant-calc printed"
      close_box "$win"
      wait_end "the close box"
      ;;
    frozen)
      # The repaint check on a window that cannot paint: it must not pass.
      start
      xdotool windowmove --sync "$win" 0 0 2>/dev/null || xdotool windowmove "$win" 0 0
      wait_for 100 eval '[ "$(image margins "$win")" = same ]' || fail "the window's margins differ before the test"
      kill -STOP "$pid"
      eval "$(xdotool getwindowgeometry --shell "$win")"
      xdotool windowsize "$win" $((WIDTH + 240)) $((HEIGHT + 160))
      sleep 1
      verdict=$(image margins "$win")
      kill -CONT "$pid"
      [ "$verdict" = differ ] || fail "the repaint check passed on a stopped window"
      close_box "$win"
      wait_end "the close box"
      ;;
  esac
  exit 0
fi

prog=$(readlink -f "$1")
calc=$(readlink -f "$2")
self=$(readlink -f "$0")
for tool in Xvfb xdotool xclip import python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY
# The program's own sanitizer build may report leaks of the X and font libraries at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
# A display number from a random start: other X servers of parallel test runs keep theirs.
xvfb() { "${self%/*}/with_x.sh" "$self" --inside "$prog" "$1"; }

# The chain's length: doubled until ziffrant-calc takes at least 3 s, at most 10 MB (what the
# input box holds).
most=$((10000000 / ${#term}))
reps=2000
while :; do
  chain "$reps" > "$work/chain.txt"
  started=$(now_ms)
  "$calc" --rounding 999 --visible-digits 1000 < "$work/chain.txt" > /dev/null
  took=$(($(now_ms) - started))
  [ "$took" -ge 3000 ] || [ "$reps" -ge "$most" ] && break
  reps=$((reps * 2 > most ? most : reps * 2))
done
echo "the chain of $reps powers takes $took ms in ziffrant-calc"
# The windows that stop it get twice as much: a machine less loaded than during the measurement
# still leaves it running through every check.
long=$((reps * 2 > most ? most : reps * 2))
chain "$long" > "$work/chain.txt"

mkdir "$work/frozen"
cd "$work/frozen"
chain 10 > input.txt
write_settings input.txt
xvfb frozen
echo "PASS: the repaint check fails on a stopped window"

mkdir "$work/esc"
cd "$work/esc"
cp "$work/chain.txt" input.txt
write_settings input.txt
xvfb esc
read_settings_input saved.txt
cmp -s input.txt saved.txt || { echo "FAIL: after Esc the input was not saved unchanged" >&2; exit 1; }
if [ -f history.txt ] && grep -qF "$term$term" history.txt; then
  echo "FAIL: the stopped calculation made a history entry" >&2
  exit 1
fi
stopped=$(cat stopped_ms)
echo "Esc stopped the calculation $stopped ms after the key press"
[ "$stopped" -le 500 ] || { echo "FAIL: Esc took $stopped ms to stop the calculation (bound 500 ms)" >&2; exit 1; }
echo "PASS: the window painted and its progress bar moved while the calculation ran; Esc stopped it"

mkdir "$work/close"
cd "$work/close"
cp "$work/chain.txt" input.txt
write_settings input.txt
xvfb close
read_settings_input saved.txt
cmp -s input.txt saved.txt || { echo "FAIL: the close box did not save the input unchanged" >&2; exit 1; }
if [ -f history.txt ] && grep -qF "$term$term" history.txt; then
  echo "FAIL: the calculation stopped by the close box made a history entry" >&2
  exit 1
fi
echo "PASS: the close box stopped the calculation and closed the window $(cat closed_ms) ms after it was pressed"

mkdir "$work/ends"
cd "$work/ends"
chain $((reps / 8)) > input.txt
write_settings input.txt
"$calc" --rounding 999 --visible-digits 1000 < input.txt | tr -d '\n' > expected
xvfb ends
echo "PASS: a chain of $((reps / 8)) powers ended in the window with the result ziffrant-calc prints"
