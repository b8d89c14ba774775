#!/usr/bin/env bash
# End-to-end test of the user's files at a session's edges: the real program under a virtual X
# server with a window manager (openbox), each part in an empty folder.
#  1. Two windows, A then B: B calculates «222+2» and closes with Esc, then A, which did
#     nothing, closes with Esc: history.txt and config.ini keep B's work. Then both calculate,
#     A «2+3», B «7*6», and close in the other order: history.txt holds every entry.
#  2. kill -TERM and kill -HUP: a window that calculated «5*5» and then got «+1» typed saves
#     what its close box saves (the typed input, the history) and ends with status 0.
#  3. A history opened to look at (Файл, Открыть историю): history.txt keeps what it held, and
#     gains the window's new calculation only.
#  A --user-folder that cannot be made stops the program with a message box and status 1.
#  4. The X server killed under the window: the program ends, having saved the typed input.
#   session_e2e.sh <path to ziffrant>
set -euo pipefail

prog=$(readlink -f "$1")
for tool in Xvfb openbox xdotool xclip od python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh --tests installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
xpid=""
wmpid=""
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# The program's own sanitizer build may report leaks of the X and font libraries at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
log=$work/ziffrant.log

fail() {
  echo "FAIL: $*" >&2
  [ -s "$log" ] && sed 's/^/  ziffrant: /' "$log" >&2
  exit 1
}

# A virtual X server on a free display (it writes the number it took) and the window manager.
start_x() {
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
  xpid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "the X server did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox >/dev/null 2>&1 &
  wmpid=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}

# Starts a window in folder $1; sets pid and win.
start() {
  local before after found=""
  before=$(xdotool search --onlyvisible --name '^Ziffrant$' 2>/dev/null | sort || true)
  cd "$1"
  "$prog" >>"$log" 2>&1 &
  pid=$!
  cd "$work"
  pids+=("$pid")
  for _ in $(seq 150); do
    after=$(xdotool search --onlyvisible --name '^Ziffrant$' 2>/dev/null | sort || true)
    found=$(comm -13 <(echo "$before") <(echo "$after") | tail -n1)
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended at its start"
    sleep 0.1
  done
  [ -n "$found" ] || fail "no new window named Ziffrant"
  win=$found
}

focus() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.2
}

# Waits up to 10 s for the clipboard to hold $1 (what it held is printed otherwise).
wait_clipboard() {
  local clip=""
  for _ in $(seq 100); do
    clip=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
    [ "$clip" = "$1" ] && return 0
    sleep 0.1
  done
  echo "$clip"
  return 1
}

# Types expression $2 into window $1 and presses Enter; the result $3 reaches the clipboard.
calculate() {
  focus "$1"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 30 "$2"
  xdotool key Return
  local got
  got=$(wait_clipboard "$3") || fail "$2 gave '$got' on the clipboard, not $3"
}

# Waits for process $1 to end after $2; it must end with status 0 (or $3).
wait_end() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "the program did not end after $2"
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq "${3:-0}" ] || fail "the program ended with status $status after $2"
}

close() {
  focus "$2"
  xdotool key Escape
  wait_end "$1" "Esc"
}

# The archive string of a text (printf escapes): its length prefix and the characters.
archive() {
  python3 -c '
import sys, struct
t = sys.argv[1].encode().decode("unicode_escape").encode("latin-1")
n = len(t)
p = bytes([n]) if n < 255 else b"\xff" + struct.pack("<H", n) if n < 0xFFFE else b"\xff\xff\xff" + struct.pack("<I", n)
sys.stdout.buffer.write(p + t)' "$1" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}
bytes_of() { od -An -v -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }
expect_history() {
  [ -f "$1/history.txt" ] || fail "$2: no history.txt"
  local want got
  want=$(archive "$3")
  got=$(bytes_of "$1/history.txt")
  [ "$got" = "$want" ] || fail "$2: history.txt holds $got, expected $want"
}
# The input text of config.ini in folder $1 (field 3, a short archive string).
config_input() {
  python3 -c '
import sys
d = open(sys.argv[1] + "/config.ini", "rb").read()
print(d[9:9 + d[8]].decode("cp1251"))' "$1"
}

start_x

# 1. Two windows in one folder.
two=$work/two
mkdir -p "$two"
start "$two"; pa=$pid wa=$win
start "$two"; pb=$pid wb=$win
calculate "$wb" '222+2' 224
close "$pb" "$wb"
close "$pa" "$wa"
expect_history "$two" "after B calculated and A did nothing" '222+2 =\r\n224\r\n\r\n'
[ "$(config_input "$two")" = 224 ] || fail "config.ini lost B's input: $(config_input "$two")"
start "$two"; pa=$pid wa=$win
start "$two"; pb=$pid wb=$win
calculate "$wa" '2+3' 5
calculate "$wb" '7*6' 42
close "$pb" "$wb"
close "$pa" "$wa"
expect_history "$two" "after both calculated" '222+2 =\r\n224\r\n\r\n2+3 =\r\n5\r\n\r\n7*6 =\r\n42\r\n\r\n'
echo "PASS: two windows in one folder keep each other's entries and input"

# 2. The signals of a session's end.
for signal in TERM HUP; do
  dir=$work/$signal
  mkdir -p "$dir"
  start "$dir"; p=$pid w=$win
  calculate "$w" '5*5' 25
  xdotool key End
  xdotool type --delay 30 '+1'
  sleep 0.3
  kill -"$signal" "$p"
  wait_end "$p" "kill -$signal"
  expect_history "$dir" "after kill -$signal" '5*5 =\r\n25\r\n\r\n'
  [ "$(config_input "$dir")" = 25+1 ] || fail "kill -$signal did not save the typed input: $(config_input "$dir")"
done
echo "PASS: kill -TERM and kill -HUP save what the close box saves"

# 3. A history opened to look at.
look=$work/look
mkdir -p "$look"
python3 -c '
import struct
k = b"1+1 =\r\n2\r\n\r\n"; o = b"9-1 =\r\n8\r\n\r\n"
open("'"$look"'/history.txt", "wb").write(bytes([len(k)]) + k)
open("'"$look"'/old.txt", "wb").write(bytes([len(o)]) + o)'
start "$look"; p=$pid w=$win
focus "$w"
before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort || true)
# "&Файл", "&Открыть историю": the mnemonics' keys on a Latin layout (Ф is A, О is J).
dialog=""
for press in 1 2 3; do
  xdotool key alt+a
  sleep 0.3
  xdotool key j
  for _ in $(seq 30); do
    dialog=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort | comm -13 <(echo "$before") - | tail -n1 || true)
    [ -n "$dialog" ] && break 2
    sleep 0.1
  done
  xdotool key Escape
done
[ -n "$dialog" ] || fail "the open dialog did not appear"
focus "$dialog"
xdotool type --delay 30 "$look/old.txt"
xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$dialog" || break
  sleep 0.1
done
calculate "$w" '3*3' 9
# The window's history is the opened one with the new entry ("&История": И is B on a Latin
# layout); its text read through the clipboard.
focus "$w"
before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort || true)
dialog=""
for press in 1 2 3; do
  xdotool key alt+b
  for _ in $(seq 30); do
    dialog=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort | comm -13 <(echo "$before") - | tail -n1 || true)
    [ -n "$dialog" ] && break 2
    sleep 0.1
  done
done
[ -n "$dialog" ] || fail "the history dialog did not open"
focus "$dialog"
shown=$(printf '9-1 =\n8\n\n3*3 =\n9')
for attempt in 1 2 3; do
  xdotool key ctrl+a ctrl+c
  got=$(wait_clipboard "$shown") && break
  [ "$attempt" = 3 ] && fail "the history dialog shows '$got', not the opened history"
done
xdotool key Escape
sleep 0.3
close "$p" "$w"
expect_history "$look" "after opening old.txt" '1+1 =\r\n2\r\n\r\n3*3 =\r\n9\r\n\r\n'
[ "$(bytes_of "$look/old.txt")" = "$(archive '9-1 =\r\n8\r\n\r\n')" ] || fail "old.txt was changed"
echo "PASS: a history opened to look at leaves history.txt as it was, with the new entry"

# A --user-folder that cannot be made: the message box says why, and the program stops
# without keeping files in the folder it was started from.
nofolder=$work/nofolder
mkdir -p "$nofolder"
touch "$nofolder/file"
before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort || true)
(cd "$nofolder" && XDG_DATA_HOME="$nofolder/file" exec "$prog" --user-folder >"$work/nofolder.log" 2>&1) &
p=$!
box=""
for _ in $(seq 100); do
  box=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort | comm -13 <(echo "$before") - | tail -n1 || true)
  [ -n "$box" ] && break
  kill -0 "$p" 2>/dev/null || break
  sleep 0.1
done
[ -n "$box" ] || fail "a folder that cannot be made showed no message"
focus "$box"
xdotool key Return
wait_end "$p" "the message of the folder that cannot be made" 1
grep -q "Не удалось создать папку для файлов программы $nofolder/file/ziffrant" "$work/nofolder.log" ||
  fail "stderr does not name the folder: $(cat "$work/nofolder.log")"
[ "$(ls "$nofolder")" = file ] || fail "files were kept where the program was started: $(ls "$nofolder")"
echo "PASS: a --user-folder that cannot be made stops the program with its message"

# 4. The display gone.
gone=$work/gone
mkdir -p "$gone"
start "$gone"; p=$pid w=$win
calculate "$w" '6*6' 36
xdotool key End
xdotool type --delay 30 '+2'
sleep 0.3
kill "$wmpid" 2>/dev/null || true
wmpid=""
kill "$xpid"
xpid=""
wait_end "$p" "the X server was killed" 1
expect_history "$gone" "after the X server was killed" '6*6 =\r\n36\r\n\r\n'
[ "$(config_input "$gone")" = 36+2 ] || fail "losing the display did not save the typed input: $(config_input "$gone")"
echo "PASS: losing the display saves what the close box saves"
