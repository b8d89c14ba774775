#!/usr/bin/env bash
# Makes docs/screenshot.png (the main window at its template's size) and
# docs/screenshot-maximised.png (the same window maximised), each after a calculation, shown
# under a virtual X server (xvfb) in an empty folder, so the defaults of a first start apply.
#   scripts/screenshot.sh [path to ziffrant] [expression]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prog=${1:-$root/build/app/ziffrant}
expression=${2:-2^100/3}
if [ ! -x "$prog" ]; then
  scripts/install-deps.sh --tests
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target ziffrant
fi
prog=$(readlink -f "$prog")
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset WAYLAND_DISPLAY
export ZIFFRANT_PROG=$prog ZIFFRANT_EXPR=$expression
export ZIFFRANT_SHOT=$root/docs/screenshot.png ZIFFRANT_SHOT_MAX=$root/docs/screenshot-maximised.png
# No window manager runs under xvfb: "maximised" is the window sized to the whole screen, as
# a window manager sizes a maximised window (without its frame and panels).
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
  set -euo pipefail
  QT_QPA_PLATFORM=xcb "$ZIFFRANT_PROG" 2>/dev/null &
  pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name "^Ziffrant\$" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "screenshot: the window did not show" >&2; kill "$pid"; exit 1; }
  xdotool mousemove --window "$win" 40 60
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3
  xdotool type --delay 20 "$ZIFFRANT_EXPR"
  xdotool key Return
  sleep 1
  import -window "$win" "$ZIFFRANT_SHOT"
  xdotool windowmove "$win" 0 0
  xdotool windowsize --sync "$win" 1024 768 2>/dev/null || xdotool windowsize "$win" 1024 768
  sleep 1
  import -window "$win" "$ZIFFRANT_SHOT_MAX"
  kill "$pid"
'
echo "wrote $ZIFFRANT_SHOT and $ZIFFRANT_SHOT_MAX"
