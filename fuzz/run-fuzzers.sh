#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 600), all at once, then
# prints per target the executions, the coverage and any crash. New inputs go to the build
# folder, never into fuzz/corpus; a crash stops its target, leaves its input in the build folder
# and fails the script (copy it into fuzz/corpus/<target>/ as a regression case once fixed).
# Usage: fuzz/run-fuzzers.sh [SECONDS] [TARGET...]
# WRITE_DOCS=1 also writes the figures into docs/reliability.md (block fuzzers, through
# tools/update_doc_block.py).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(read_item configuration language strokes keys time options terminal_keys capture settings)
build=${FUZZ_BUILD_DIR:-$repo/build-fuzz}

compiler=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$compiler" ]; then
  echo "fuzz: clang++ is not installed (Debian: clang-14 libfuzzer-14-dev libclang-rt-14-dev)" >&2
  exit 1
fi
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \
  -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_C_COMPILER="${compiler/++/}" >/dev/null
ninja -C "$build" "${targets[@]/%/_fuzzer}" >/dev/null

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in "${targets[@]}"; do
  work=$build/fuzz/work/$target
  mkdir -p "$work" "$build/fuzz/crashes/$target"
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/fuzz/crashes/$target/" \
    "$work" "$repo/fuzz/corpus/$target" >"$build/fuzz/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
doc_rows=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log=$build/fuzz/$target.log
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  crashes=$(ls "$build/fuzz/crashes/$target" | wc -l)
  echo "fuzz $target: ${runs} executions in ${seconds} s, ${cov:-no coverage line}, crashes: $crashes"
  read -r _ edges _ features <<<"${cov:-cov: ? ft: ?}"
  doc_rows+=("| \`$target\` | $runs | $edges / $features | $crashes |")
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz $target failed (status $status); log: $log" >&2
    grep -m 20 -E 'ERROR|SUMMARY|==[0-9]+==|#[0-9]+ 0x' "$log" >&2 || true
  fi
done
if [ "${WRITE_DOCS:-}" = 1 ]; then
  {
    echo "| target | executions | coverage (edges / features) | crashes |"
    echo "|---|---|---|---|"
    printf '%s\n' "${doc_rows[@]}"
  } | "$repo/tools/update_doc_block.py" "$repo/docs/reliability.md" fuzzers \
    --by fuzz/run-fuzzers.sh --mode "$seconds s a target, ${#targets[@]} side by side"
fi
exit $failed
