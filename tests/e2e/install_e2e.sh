#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands where the freedesktop
# conventions look; then starts the program the way the installed desktop entry does, under a
# virtual X server, from another folder, and checks that it worked in the per-user folder
# ($HOME/.local/share/ziffrant) where guide/ leads to the installed manual.
#   install_e2e.sh <build directory>
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  shift
  "$@" >/dev/null 2>&1 &
  pid=$!
  win=""
  # Up to a minute: a sanitizer build on a loaded machine may take many seconds to show it.
  for _ in $(seq 600); do
    win=$(xdotool search --onlyvisible --name '^Ziffrant$' 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended before its window showed" >&2; exit 1; }
    sleep 0.1
  done
  [ -n "$win" ] || { echo "FAIL: no window" >&2; kill "$pid"; exit 1; }
  xdotool mousemove --window "$win" 40 60
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3
  xdotool type --delay 30 '7*6'
  # The typed keys are read first (a sanitizer build reads them slowly), so that the borrowed key
  # of the next press is still in the keymap when the program reads it.
  sleep 1
  # "В&ыход" by its mnemonic Alt+ы. A US keymap has no ы: xdotool lends it a spare key for the
  # moment of the press, and now and then the program reads the key after the keymap is back,
  # so a press that shows no effect for 3 s is made once more.
  for press in 1 2; do
    xdotool key alt+Cyrillic_yeru
    for _ in $(seq $((press == 1 ? 30 : 600))); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || break
    [ "$press" -eq 1 ] && echo "Alt+ы showed no effect within 3 s; pressed again" >&2
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    echo "FAIL: the window did not close" >&2
    exit 1
  fi
  wait "$pid"
  exit $?
fi

build=$(readlink -f "$1")
self=$(readlink -f "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

# The README's command: the installed programs carry no debugging information.
cmake --install "$build" --strip --prefix "$prefix" >/dev/null
for file in bin/ziffrant bin/ziffrant-calc share/ziffrant/guide/guide.htm \
            share/applications/ziffrant.desktop share/icons/hicolor/scalable/apps/ziffrant.svg \
            share/icons/hicolor/16x16/apps/ziffrant.png share/icons/hicolor/32x32/apps/ziffrant.png \
            share/icons/hicolor/48x48/apps/ziffrant.png share/man/man1/ziffrant.1.gz \
            share/man/man1/ziffrant-calc.1.gz share/metainfo/org.example.ziffrant.metainfo.xml \
            share/doc/ziffrant/copyright; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for program in ziffrant ziffrant-calc; do
  file -b "$prefix/bin/$program" | grep -q ', stripped' || fail "$program is installed with its debugging information"
done
desktop=$prefix/share/applications/ziffrant.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "$prefix/bin/ziffrant --user-folder" ] || fail "desktop entry runs: $exec_line"
grep -qx 'Icon=ziffrant' "$desktop" || fail "desktop entry has no Icon=ziffrant"
grep -qx 'Type=Application' "$desktop" || fail "desktop entry is not an application"
! grep -n '@[A-Z_]*@' "$desktop" || fail "desktop entry keeps a placeholder"
grep -qx 'Comment=Calculate with decimal numbers of up to [0-9]* digits' "$desktop" || fail "desktop entry names no capacity"

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh --tests installs it)"
done
mkdir -p "$work/home" "$work/elsewhere"
cd "$work/elsewhere"
unset WAYLAND_DISPLAY XDG_DATA_HOME
export HOME=$work/home QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
# The desktop entry's command, word by word (the prefix holds no blank).
read -r -a command <<<"$exec_line"
"${self%/*}/with_x.sh" "$self" --inside "${command[@]}"

folder=$HOME/.local/share/ziffrant
[ -f "$folder/config.ini" ] || fail "no config.ini in $folder"
[ ! -e "$work/elsewhere/config.ini" ] || fail "config.ini was written in the starting folder"
[ ! -e "$HOME/config.ini" ] || fail "config.ini was written in the home folder"
[ "$(readlink -f "$folder/guide/guide.htm")" = "$(readlink -f "$prefix/share/ziffrant/guide/guide.htm")" ] ||
  fail "guide/ in $folder does not lead to the installed manual"
# The typed text was kept: «7*6» as the input field of the settings file.
od -An -v -c "$folder/config.ini" | tr -d ' \n' | grep -q '7\*6' || fail "config.ini lacks the typed text"
echo "PASS: installed layout, desktop entry, per-user folder with the manual"
