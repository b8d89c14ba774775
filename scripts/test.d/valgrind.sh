#!/usr/bin/env bash
# The headless test programs of the normal build (build/) under valgrind's memcheck, with zero
# errors allowed: every test_* program except the Qt and end-to-end ones, the hostile-file tests
# included. Children are traced, so ziffrant-calc run by test_cli is checked too. The randomised tests run fewer iterations here
# (ZIFFRANT_VALGRIND_ITERATIONS, default 200); their full counts run in the normal stages.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${ZIFFRANT_VALGRIND_BUILD:-$root/build}
iterations=${ZIFFRANT_VALGRIND_ITERATIONS:-200}
logs=$build/valgrind
mkdir -p "$logs"

programs=()
while IFS= read -r p; do programs+=("$p"); done < <(
  find "$build/tests" -type f -perm -u+x -name 'test_*' ! -name 'test_platform_qt' ! -path '*/e2e/*' ! -path '*/qt/*' | sort)

run_one() {
  local program=$1 logs=$2 iterations=$3 supp=$4
  local name extra=()
  name=$(basename "$program")
  # test_reliability, test_calculation_memory, test_kernel_memory and test_power have their own
  # operator new (they watch, refuse or count allocations); valgrind replaces that one but not the
  # deletes that pair with it, so mismatched frees are not reported there.
  local filter=()
  case $name in
    test_reliability | test_calculation_memory | test_kernel_memory) extra=(--show-mismatched-frees=no) ;;
    # The huge exponents are held against GMP's own binary powering of 10^4-digit numbers,
    # which takes ten minutes under memcheck; the normal and the sanitizer stages run them.
    test_power) extra=(--show-mismatched-frees=no) filter=(--gtest_filter=-Power.HugeExponentsOfBasesNearOne) ;;
  esac
  # --vgdb=no: no gdbserver pipes in /tmp, which a child killed on purpose would leave behind.
  if ZIFFRANT_ITERATIONS=$iterations valgrind --tool=memcheck --vgdb=no --error-exitcode=99 --leak-check=full "${extra[@]}" \
      --suppressions="$supp" \
      --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect --trace-children=yes \
      --log-file="$logs/$name.%p.log" "$program" --gtest_brief=1 "${filter[@]}" >"$logs/$name.out" 2>&1; then
    echo "=== valgrind $name: no errors"
  else
    echo "=== valgrind $name: FAILED (logs: $logs/$name.*)"
    tail -30 "$logs/$name.out"
    grep -h -A12 -E "ERROR SUMMARY: [1-9]|Invalid|uninitialised|definitely lost" "$logs/$name".*.log | head -60 || true
    return 1
  fi
}
export -f run_one
echo "=== valgrind memcheck: ${#programs[@]} programs"
rm -f "$logs"/*.log
printf '%s\n' "${programs[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$logs" "$iterations" "$root/scripts/test.d/valgrind.supp"
