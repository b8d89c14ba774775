#!/usr/bin/env bash
# Bounded fuzz runs: builds the libFuzzer targets with clang-14 (ASan + UBSan) in build-fuzz and
# runs each for about a minute, the three side by side, starting from the seed corpora in
# fuzz/corpus/. Any finding (a crash, a sanitizer report, a failed check, a timeout, a leak, an
# out-of-memory) fails the stage; the input is kept in build-fuzz/artifacts/.
# ZIFFRANT_FUZZ_SECONDS sets the time per target (default 60). The longer run is in fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-fuzz
seconds=${ZIFFRANT_FUZZ_SECONDS:-60}

echo "=== build-fuzz: configure and build the fuzz targets"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZIFFRANT_BUILD_FUZZ=ON -DZIFFRANT_BUILD_GUI=OFF -DZIFFRANT_BUILD_TESTS=OFF >/dev/null
targets=(fuzz_files fuzz_calculate)
[ -f "$root/tests/number/ReferenceValue.cpp" ] && targets+=(fuzz_large_value)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Per target: the corpus folder under fuzz/corpus and its options.
options_for() {
  case $1 in
    fuzz_files) echo "-max_len=70000" ;;
    fuzz_calculate) echo "-max_len=12000 -timeout=60" ;;
    fuzz_large_value) echo "-max_len=4096 -timeout=60" ;;
  esac
}

mkdir -p "$build/artifacts" "$build/logs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  mkdir -p "$work/$name"
  # shellcheck disable=SC2046
  "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 \
    -artifact_prefix="$build/artifacts/$name-" $(options_for "$t") \
    "$work/$name" "$root/fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/${t#fuzz_}.log")
    slow=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$build/logs/${t#fuzz_}.log")
    echo "=== $t: ${runs:-?} runs in ${seconds} s, no finding (slowest input ${slow:-?} s)"
  else
    echo "=== $t: FINDING (log: $build/logs/${t#fuzz_}.log)"
    grep -E "ERROR|check failed|Test unit written|SUMMARY" "$build/logs/${t#fuzz_}.log" | head -20 || true
    status=1
  fi
done
exit $status
