#!/usr/bin/env bash
# Runs a command under a virtual X server of its own and returns its status:
#   with_x.sh [--wm] COMMAND [ARGS...]
# The server takes a free display itself (-displayfd), so runs that start at the same moment,
# from this build or another one on the machine, never share or steal a display. With --wm the
# window manager (openbox) runs too, and the command starts once it manages the screen.
# The server and the window manager are stopped when the command ends, however it ends.
set -euo pipefail

wm=0
if [ "${1:-}" = "--wm" ]; then
  wm=1
  shift
fi
[ $# -gt 0 ] || { echo "usage: with_x.sh [--wm] COMMAND [ARGS...]" >&2; exit 2; }
for tool in Xvfb xprop; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh --tests installs it)" >&2; exit 1; }
done
[ "$wm" = 0 ] || command -v openbox >/dev/null ||
  { echo "FAIL: openbox is missing (scripts/install-deps.sh --tests installs it)" >&2; exit 1; }

state=$(mktemp -d)
xpid=""
wmpid=""
stop() {
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  [ -n "$xpid" ] && wait "$xpid" 2>/dev/null || true
  rm -rf "$state"
}
trap stop EXIT

# Starts the server and waits until a client can connect to it; a server that reported its
# display but takes no client is stopped and another one started, up to three times.
start_server() {
  : >"$state/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$state/display" 2>"$state/xvfb.log" &
  xpid=$!
  for _ in $(seq 150); do
    [ -s "$state/display" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$state/display" ] || return 1
  export DISPLAY=":$(head -n1 "$state/display")"
  for _ in $(seq 50); do
    xprop -root >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
started=0
for _ in 1 2 3; do
  if start_server; then
    started=1
    break
  fi
  echo "with_x.sh: the X server on ${DISPLAY:-no display} took no client; starting another" >&2
  kill "$xpid" 2>/dev/null || true
  wait "$xpid" 2>/dev/null || true
  xpid=""
done
if [ "$started" = 0 ]; then
  echo "FAIL: the X server did not start" >&2
  sed 's/^/  Xvfb: /' "$state/xvfb.log" >&2
  exit 1
fi
unset WAYLAND_DISPLAY

if [ "$wm" = 1 ]; then
  openbox >/dev/null 2>&1 &
  wmpid=$!
  up=0
  for _ in $(seq 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      up=1
      break
    fi
    sleep 0.1
  done
  [ "$up" = 1 ] || { echo "FAIL: openbox did not start" >&2; exit 1; }
fi

status=0
"$@" || status=$?
exit "$status"
