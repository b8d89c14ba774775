#!/usr/bin/env bash
# How long the История dialog takes to open on a big kept history, and the program's peak
# memory: a history.txt of about 18 MB (430000 entries) in an empty folder, the real program
# under a virtual X server, Alt+и (И is B on a Latin layout) pressed, the time until the dialog
# is shown; then the dialog and the window closed with Esc. Prints the milliseconds and the
# peak resident size. A measurement, not a test:
#   bench/window/history_dialog.sh <path to ziffrant> [entries]
set -euo pipefail

if [ "${1:-}" = "--inside" ]; then
  prog=$2
  work=$3
  cd "$work"
  QT_QPA_PLATFORM=xcb /usr/bin/time -f "%M" -o "$work/rss" ${ZIFFRANT_PROFILE:+perf record --call-graph dwarf,16384 -F 200 -o "$ZIFFRANT_PROFILE"} "$prog" >/dev/null 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 600); do
    win=$(xdotool search --onlyvisible --name '^Ziffrant$' 2>/dev/null | tail -n1 || true)
    [ -n "$win" ] && break
    sleep 0.05
  done
  [ -n "$win" ] || { echo "no window" >&2; exit 1; }
  xdotool mousemove --window "$win" 40 60
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  sleep 0.5
  before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort || true)
  start=$(date +%s%N)
  xdotool key alt+b
  dialog=""
  for _ in $(seq 6000); do
    dialog=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort | comm -13 <(echo "$before") - | tail -n1 || true)
    [ -n "$dialog" ] && break
    sleep 0.01
  done
  end=$(date +%s%N)
  echo "dialog shown after $(((end - start) / 1000000)) ms"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key Escape
  sleep 1
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  xdotool key Escape
  wait "$pid" || true
  echo "peak resident size: $(($(tail -n1 "$work/rss") / 1024)) MB"
  exit 0
fi

prog=$(readlink -f "$1")
self=$(readlink -f "$0")
entries=${2:-430000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$entries" "$work/history.txt" <<'PY'
import struct, sys
n = int(sys.argv[1])
text = b"".join(b"%d*%d+123456789 =\r\n%d\r\n\r\n" % (i, i, i * i + 123456789) for i in range(n))
open(sys.argv[2], "wb").write(b"\xff\xff\xff" + struct.pack("<I", len(text)) + text)
PY
echo "history.txt: $(stat -c %s "$work/history.txt") bytes, $entries entries; load $(cut -d' ' -f1-3 /proc/loadavg)"
unset WAYLAND_DISPLAY
xvfb-run -a -s "-screen 0 1024x768x24" "$self" --inside "$prog" "$work"
