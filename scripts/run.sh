#!/usr/bin/env bash
# Installs what is needed, builds and starts the calculator window in the repository folder
# (so the manual guide/guide.htm resolves and config.ini is kept here).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/app/ziffrant ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "ziffrant: no display found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    echo "Start it from a desktop session, or calculate in the terminal:" >&2
    echo "  build/cli/ziffrant-calc '2+3*4'" >&2
    exit 1
  fi
  exec build/app/ziffrant "$@"
fi
echo "The window is not built yet; starting the command-line calculator (one expression per line)." >&2
exec build/cli/ziffrant-calc "$@"
