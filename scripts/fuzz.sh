#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ (clang, build-fuzz/) and runs each one
# on its corpus.
#
#   scripts/fuzz.sh [--brief] [TARGET...]
#
# FUZZ_SECONDS  seconds per target (default 180; 5 with --brief)
# FUZZ_JOBS     targets run at once (default 4)
#
# A normal run grows a working corpus in build-fuzz/corpus/<target>/ (seeded
# from fuzz/corpus/<target>/) and goes on after a crash; every crashing, hanging
# or exhausting input is kept as a file in fuzz/findings/<target>/. Mend the
# fault, then move the input into fuzz/corpus/<target>/ as regress-<what>.
# --brief (CI) runs the kept corpus and a few seconds of new inputs, and fails
# on the first crash.
set -uo pipefail
cd "$(dirname "$0")/.."

brief=0
if [ "${1:-}" = "--brief" ]; then
  brief=1
  shift
fi
seconds=${FUZZ_SECONDS:-$([ $brief = 1 ] && echo 5 || echo 180)}
jobs=${FUZZ_JOBS:-4}

cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j "$(nproc)" >/dev/null || { cmake --build --preset fuzz; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cc; do
    name=$(basename "$src" .cc)
    targets+=("${name%_fuzz}")
  done
fi

# The door's scratch directories on a tmpfs when there is one: its fsyncs
# would otherwise set the pace.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
logs=$PWD/build-fuzz/logs
mkdir -p "$logs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local t=$1 bin=$PWD/build-fuzz/$1_fuzz work findings
  mkdir -p "fuzz/corpus/$t"
  local args=(-timeout=10 -max_total_time="$seconds" -print_final_stats=1)
  if [ $brief = 1 ]; then
    work=$scratch/$t
    findings=$scratch/findings-$t
  else
    work=build-fuzz/corpus/$t
    findings=fuzz/findings/$t
    args+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  mkdir -p "$work" "$findings"
  # Absolute paths: some targets make a scratch directory their working one,
  # and libFuzzer's fork mode leaves its fuzz-N.log in the working directory,
  # so the run starts in the logs' folder.
  args+=(-artifact_prefix="$(realpath "$findings")/" "$(realpath "$work")" "$PWD/fuzz/corpus/$t")
  (cd "$logs" && exec "$bin" "${args[@]}" >"$logs/$t.log" 2>&1)
  local rc=$?
  local runs found
  # The final statistics, or in fork mode the last progress line's count.
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$' | tail -1)
  [ -n "$runs" ] || runs=$(grep -ao '^#[0-9]*: cov' "$logs/$t.log" | tail -1 | tr -dc '0-9')
  found=$(find "$findings" -type f | wc -l)
  if [ $brief = 1 ] && [ $found -gt 0 ]; then
    mkdir -p "fuzz/findings/$t"
    cp "$findings"/* "fuzz/findings/$t/"
  fi
  printf '%-16s %10s runs  %3d findings  exit %d  (log %s)\n' "$t" "${runs:-?}" "$found" "$rc" "$logs/$t.log"
  [ $rc -eq 0 ] && [ $found -eq 0 ]
}

failed=0
running=0
for t in "${targets[@]}"; do
  if [ ! -x "build-fuzz/${t}_fuzz" ]; then
    echo "no fuzz target $t" >&2
    failed=1
    continue
  fi
  run_one "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ $running -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
[ $failed = 0 ] || echo "fuzzing found faults: see fuzz/findings/ and the logs" >&2
exit $failed
