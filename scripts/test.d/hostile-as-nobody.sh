#!/usr/bin/env bash
# The hostile-file tests once more as an unprivileged user. The test stages run as root in CI,
# where permissions do not stop a read or a write; here test_reliability of each build that
# scripts/test.sh made runs as the user nobody, from a copy nobody may read, with a temporary
# folder nobody may write. The cases that need root (mounting a tiny file system, a file of
# root's that nobody may write but not read) skip there and say why.
#   ZIFFRANT_NOBODY_BUILDS  the build folders to take the program from (default: build build-asan build-tiny)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
if [ "$(id -u)" -ne 0 ]; then
  echo "=== hostile-as-nobody: not root, so the test runs above were already unprivileged"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
mkdir -m 1777 "$work/tmp"
for build in ${ZIFFRANT_NOBODY_BUILDS:-build build-asan build-tiny}; do
  mkdir -m 0755 "$work/$build"
  install -m 0755 "$root/$build/tests/reliability/test_reliability" "$work/$build/"
  echo "=== $build: test_reliability as nobody"
  (cd "$work/tmp" &&
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
      env -i PATH=/usr/bin:/bin HOME="$work/tmp" TMPDIR="$work/tmp" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
      UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$work/$build/test_reliability" --gtest_brief=1)
done
echo "=== hostile-as-nobody: passed"
