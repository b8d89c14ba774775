#!/usr/bin/env bash
# Installs the Debian packages Ziffrant needs.
#   scripts/install-deps.sh           what building, running and packaging need (scripts/run.sh)
#   scripts/install-deps.sh --tests   that, and what the tests add (scripts/test.sh)
# As root it installs them with apt-get; as another user it uses sudo when there is one, and
# otherwise prints the command to run as root and stops.
set -euo pipefail

build_and_run=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n fonts-dejavu-core
  help2man dpkg-dev file
)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev libgmp-dev
  clang-14 libclang-rt-14-dev valgrind
  xvfb xauth xdotool xclip x11-utils imagemagick openbox x11-xkb-utils
  bc python3
  lintian appstream desktop-file-utils
)

packages=("${build_and_run[@]}")
case "${1:-}" in
  "") ;;
  --tests) packages+=("${tests[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh [--tests]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # apt's and dpkg's progress go to a log, shown only when the installation fails.
  log=$(mktemp "${TMPDIR:-/tmp}/install-deps.XXXXXX.log")
  echo "install-deps: installing ${#missing[@]} Debian packages: ${missing[*]}" >&2
  if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps: the installation failed (log above, also in $log)" >&2
    exit 1
  fi
  rm -f "$log"
elif command -v sudo >/dev/null; then
  echo "install-deps: installing ${#missing[@]} Debian packages with sudo: ${missing[*]}" >&2
  sudo env DEBIAN_FRONTEND=noninteractive sh -c "$command" || {
    echo "install-deps: sudo could not install them; run this as root, then start again:" >&2
    echo "  $command" >&2
    exit 1
  }
else
  {
    echo "install-deps: ${#missing[@]} Debian packages are missing, and installing them needs root"
    echo "(there is no sudo here). Run this as root (for example after 'su -'), then start again:"
    echo
    echo "  $command"
    echo
  } >&2
  exit 1
fi
