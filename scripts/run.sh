#!/usr/bin/env bash
# Installs what building and running needs, builds and starts the calculator window in the
# repository folder (so the manual guide/guide.htm resolves and config.ini is kept here).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIFFRANT_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "ziffrant: no display found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Start it from a desktop session, or calculate in the terminal:" >&2
  echo "  $root/build/cli/ziffrant-calc '2+3*4'" >&2
  exit 1
fi
exec build/app/ziffrant "$@"
