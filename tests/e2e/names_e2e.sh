#!/usr/bin/env bash
# End-to-end test of file names through the real file dialog: ziffrant runs under a virtual X
# server with a window manager (openbox) and the keyboard layouts us,ru, in a folder named
# «Документы». It calculates 2+3, saves the history with the menu keys of the Latin layout
# (Alt+A is the key of «Ф»: "&Файл", then C, the key of «С»: "&Сохранить историю"), typing a
# Cyrillic and then a CJK name into the dialog; each file must appear under exactly that name.
# Before that, Alt chords that name nothing must type nothing, and F1 and Alt+? must hand the
# manual of this folder to the desktop's opener by its true URL.
#   names_e2e.sh <path to ziffrant>
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  prog=$2
  log=$PWD/../ziffrant.log
  pid=""
  wm=""
  fail() {
    echo "FAIL: $*" >&2
    [ -s "$log" ] && sed 's/^/  ziffrant: /' "$log" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    exit 1
  }
  # Types $1 into the focused field of the file dialog and reads it back through the clipboard.
  # xdotool types a character missing from the keymap by mapping a spare key just before it;
  # on a loaded machine the dialog may read the key before the new mapping and miss the
  # character, so the field is typed again until it holds the name.
  type_name() {
    local got=""
    for _ in 1 2 3; do
      xdotool key ctrl+a
      xdotool type --delay 60 "$1"
      sleep 0.3
      xdotool key ctrl+a ctrl+c
      sleep 0.3
      got=$(xclip -o -selection clipboard -target UTF8_STRING 2>/dev/null || true)
      [ "$got" = "$1" ] && return 0
      echo "the name field held «$got» instead of «$1»: typed again" >&2
    done
    fail "could not type «$1» into the name field (it held «$got»)"
  }
  openbox >/dev/null 2>&1 &
  wm=$!
  setxkbmap us,ru
  sleep 0.5
  QT_QPA_PLATFORM=xcb "$prog" >>"$log" 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Ziffrant$' 2>/dev/null | tail -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window named Ziffrant"
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3
  xdotool type --delay 30 '2+3'
  # Alt chords that name nothing type nothing: «2+3i» would be refused.
  xdotool key alt+i alt+q
  xdotool key Return
  sleep 0.5
  # The manual, by F1 and by Alt+? ("&?"): the opener gets the file URL of guide/guide.htm in
  # this folder, its UTF-8 percent-encoded, not the code page's bytes.
  for keys in alt+question F1; do
    rm -f ../opened
    xdotool key "$keys"
    for _ in $(seq 50); do
      [ -s ../opened ] && break
      sleep 0.1
    done
    [ -s ../opened ] || fail "$keys opened nothing"
    [ "$(cat ../opened)" = "$guide_url" ] || fail "$keys opened $(cat ../opened), not $guide_url"
  done
  # One archive string: the length 12, then «2+3 =», CR LF, «5», CR LF, CR LF.
  expected="0c 32 2b 33 20 3d 0d 0a 35 0d 0a 0d 0a"
  for name in журнал 計算; do
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key alt+a
    sleep 0.5
    xdotool key c
    dialog=""
    for _ in $(seq 50); do
      dialog=$(xdotool search --onlyvisible --name '' 2>/dev/null | while read -r w; do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" != "Ziffrant" ] && [ "$w" != "$win" ] &&
          xdotool getwindowname "$w" 2>/dev/null | grep -q . && echo "$w"; done | tail -n1 || true)
      [ -n "$dialog" ] && break
      sleep 0.1
    done
    [ -n "$dialog" ] || fail "no save dialog for $name"
    sleep 0.5
    type_name "$name"
    xdotool key Return
    for _ in $(seq 50); do
      [ -f "$name.txt" ] && break
      sleep 0.1
    done
    [ -f "$name.txt" ] || fail "no file «$name.txt»; the folder holds: $(ls -b)"
    actual=$(od -An -v -tx1 "$name.txt" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
    [ "$actual" = "$expected" ] || fail "$name.txt holds: $actual, expected: $expected"
  done
  # Nothing else was made of the names (no «????.txt», no bytes of the code page); the kept
  # files of the window may be there already.
  others=$(ls -b | grep -v -x -e 'журнал.txt' -e '計算.txt' -e config.ini -e history.txt -e guide || true)
  [ -z "$others" ] || fail "the folder also holds: $others"
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  xdotool key Escape
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the window did not close on Esc"
  kill "$wm" 2>/dev/null || true
  exit 0
fi

prog=$(readlink -f "$1")
self=$(readlink -f "$0")
# The desktop's opener, as the program finds it on PATH: it notes what it was given.
for tool in Xvfb xdotool xclip openbox setxkbmap od python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh --tests installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Документы/guide" "$work/bin"
printf '<html></html>\n' > "$work/Документы/guide/guide.htm"
printf '#!/bin/sh\nprintf "%%s" "$1" > "%s/opened"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
export guide_url="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$(readlink -f "$work")/Документы/guide/guide.htm")"
cd "$work/Документы"
unset WAYLAND_DISPLAY
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export LC_ALL=C.UTF-8
"${self%/*}/with_x.sh" "$self" --inside "$prog"
echo "PASS: in «Документы»: no Alt chord typed, F1 and Alt+? handed over the manual's URL, the history saved under a Cyrillic and a CJK name"
