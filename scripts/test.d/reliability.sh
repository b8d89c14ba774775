#!/usr/bin/env bash
# The hostile-file tests (tests/reliability) in a sanitizer build (ASan + UBSan) of their own,
# build-rel-asan, without the window. tests/reliability/AddToBuild.cmake adds the folder where
# tests/CMakeLists.txt does not list it; where it does, the normal stages have run them already
# and this stage runs them once more here.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-rel-asan
echo "=== build-rel-asan: configure and build test_reliability"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIFFRANT_SANITIZE=ON -DZIFFRANT_BUILD_GUI=OFF \
  -DCMAKE_PROJECT_INCLUDE="$root/tests/reliability/AddToBuild.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)" --target test_reliability
echo "=== build-rel-asan: hostile-file tests"
# Only test_reliability is built here (the others show as not built); each test runs on its own.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E "_NOT_BUILT$"
