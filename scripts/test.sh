#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the normal build, the sanitizer build
# (AddressSanitizer + UndefinedBehaviorSanitizer) and the tiny-capacity build that reaches the
# overflow paths with short numbers. Extra stages (fuzzing, valgrind) run from scripts/test.d/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh --tests
jobs=$(nproc)

# The tests a run skipped, each with the reason it gave (GoogleTest's "Skipped" message, or
# a script's "SKIP:" line).
show_skips() {
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $3; next }
    /: Skipped$/ { if ((getline reason) > 0) { print "  skipped: " name ": " reason; n++ } next }
    /^SKIP: / { print "  skipped: " name ": " substr($0, 7); n++ }
    END { if (n) print "  (" n " skipped)" }
  ' "$log"
}

configure_build_test() {
  local dir=$1; shift
  local label=$1; shift
  echo "=== $dir: configure and build"
  cmake -S "$root" -B "$root/$dir" -G Ninja -DZIFFRANT_BUILD_TESTS=ON "$@" >/dev/null
  # Only what the compiler says: ninja's progress lines would hide it.
  cmake --build "$root/$dir" -j "$jobs" -- --quiet
  echo "=== $dir: tests"
  if [ -n "$label" ]; then
    ctest --test-dir "$root/$dir" --output-on-failure -j "$jobs" -L "$label"
  else
    ctest --test-dir "$root/$dir" --output-on-failure -j "$jobs"
  fi
  show_skips "$root/$dir"
}

configure_build_test build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo
configure_build_test build-asan "" -DCMAKE_BUILD_TYPE=Debug -DZIFFRANT_SANITIZE=ON
configure_build_test build-tiny capacity -DCMAKE_BUILD_TYPE=Debug -DZIFFRANT_SANITIZE=ON \
  -DZIFFRANT_BUILD_GUI=OFF -DZIFFRANT_CAPACITY=48 -DZIFFRANT_LIMIT=40

for stage in scripts/test.d/*.sh; do
  echo "=== $stage"
  bash "$stage"
done
echo "=== all test stages passed"
