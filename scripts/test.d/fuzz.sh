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
targets=(fuzz_files fuzz_calculate fuzz_large_value)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
# The number type once more with the tiny capacity, where every overflow path is near.
tiny=$root/build-fuzz-tiny
echo "=== build-fuzz-tiny: fuzz_large_value with capacity 48"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$tiny" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZIFFRANT_BUILD_FUZZ=ON -DZIFFRANT_BUILD_GUI=OFF -DZIFFRANT_BUILD_TESTS=OFF \
  -DZIFFRANT_CAPACITY=48 -DZIFFRANT_LIMIT=40 >/dev/null
cmake --build "$tiny" -j "$(nproc)" --target fuzz_large_value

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
# One run per line: label, program, corpus folder name.
runs=()
for t in "${targets[@]}"; do runs+=("$t $build/fuzz/$t ${t#fuzz_}"); done
runs+=("fuzz_large_value_tiny $tiny/fuzz/fuzz_large_value large_value")
pids=()
for run in "${runs[@]}"; do
  read -r label program name <<<"$run"
  mkdir -p "$work/$label"
  # shellcheck disable=SC2046
  "$program" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 \
    -artifact_prefix="$build/artifacts/$label-" $(options_for "${program##*/}") \
    "$work/$label" "$root/fuzz/corpus/$name" >"$build/logs/$label.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!runs[@]}"; do
  read -r label _ _ <<<"${runs[$i]}"
  log=$build/logs/$label.log
  if wait "${pids[$i]}"; then
    count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    slow=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$log")
    echo "=== $label: ${count:-?} runs in ${seconds} s, no finding (slowest input ${slow:-?} s)"
  else
    echo "=== $label: FINDING (log: $log)"
    grep -E "ERROR|check failed|Test unit written|SUMMARY" "$log" | head -20 || true
    status=1
  fi
done
exit $status
