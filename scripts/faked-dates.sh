#!/usr/bin/env bash
# The suite on the dates that have caught the door out: every unit test
# program under a faked clock (libfaketime) on the 30th and the 31st of a
# month, in the last seconds of a month and of a year and on 29 February,
# in the machine's time zone and in two far from it; then the callers'
# end-to-end tests with the door's clock on the next 30th and the next 31st.
#
#   scripts/faked-dates.sh BUILD_DIR [unit|e2e]   (both when neither is named)
#
# The clock is moved by a relative offset, so that a test's child processes
# share it; the monotonic clock is left alone (the door's waits sleep on it)
# and so are file times for the unit tests (they date files with utimes,
# which libfaketime does not shift). In the end-to-end runs only the door is
# under the faked clock (pytest is not: its sleeps fail there); it gets the
# offset as $ZEDEZU_TEST_CLOCK_OFFSET, from which the tests work out the
# door's today (tests/e2e/caller.py).
set -uo pipefail
build=$(realpath "${1:-build}")
parts=${2:-unit e2e}
source=$(cd "$(dirname "$0")/.." && pwd)
lib=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime.so.1$' | head -n 1)
[ -n "$lib" ] && [ -f "$lib" ] || { echo "faked-dates: libfaketime is not installed" >&2; exit 1; }
jobs=$(nproc)
logs=$build/faked-dates
mkdir -p "$logs"
failed=0

# One unit test program under the faked clock; its log kept when it fails.
unit() {
  local bin=$1 offset=$2 tag=$3 log
  log=$logs/$tag-$(basename "$bin").log
  if (cd "$logs" && LD_PRELOAD=$lib FAKETIME="+${offset}s" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
      timeout 300 "$bin" --gtest_brief=1 >"$log" 2>&1); then
    rm -f "$log"
  else
    echo "FAILED at $tag: $(basename "$bin") (log $log)"
    return 1
  fi
}
export -f unit
export lib logs

offset_to() {  # seconds from now to a local time, in the zone given
  echo $(( $(TZ=$1 date -d "$2" +%s) - $(date +%s) ))
}

dates=("2027-01-30 12:00:00" "2027-01-31 23:59:55" "2027-04-30 23:59:58" "2027-12-31 23:59:57"
       "2028-02-29 12:00:00" "2028-03-01 00:00:00")
zones=("${TZ:-}" "Pacific/Kiritimati" "America/St_Johns")
tests=$(find "$build" -maxdepth 1 -name '*_test' -type f -perm -u+x | sort)
runs=0
[[ " $parts " == *" unit "* ]] || zones=()
for zone in "${zones[@]}"; do
  for when in "${dates[@]}"; do
    offset=$(offset_to "$zone" "$when")
    tag="$(echo "$when" | tr ' :' '_-')${zone:+-${zone//\//_}}"
    if ! echo "$tests" | TZ=$zone xargs -P "$jobs" -I{} bash -c 'unit "$@"' _ {} "$offset" "$tag"; then
      failed=1
    fi
    runs=$((runs + 1))
  done
done
[ $runs = 0 ] || echo "unit tests on $runs faked dates: $([ $failed = 0 ] && echo passed || echo FAILED)"

# The end-to-end tests with the door on the next 30th and the next 31st, at
# today's time of day (whole days: the tests' own minute arithmetic holds).
e2e_failed=0
door_dir=$(mktemp -d)
chmod 755 "$door_dir"  # the tests run it as another user too
trap 'rm -rf "$door_dir"' EXIT
ln -s "$build/zedezu_kit_probe" "$door_dir/zedezu_kit_probe"
wanted="30 31"
[[ " $parts " == *" e2e "* ]] || wanted=""
for want in $wanted; do
  days=1
  while [ "$(date -d "+$days days" +%d)" != "$want" ]; do days=$((days + 1)); done
  offset=$((days * 86400))
  day=$(date -d "+$days days" +%F)
  # The offset is written into the wrapper: the door started by a mailer's
  # hook or by cron has the same clock as the one the test starts.
  cat >"$door_dir/zedezu" <<WRAP
#!/bin/sh
LD_PRELOAD=$lib FAKETIME="+${offset}s" FAKETIME_DONT_FAKE_MONOTONIC=1 exec "$build/zedezu" "\$@"
WRAP
  chmod 755 "$door_dir/zedezu"
  # Each test file on its own, as ctest runs them. Left out: the system-call
  # counts (of the door itself, not of a wrapper) and the read-outs to a
  # closed standard output (the preloaded library takes the free descriptor).
  if (cd "$source" && find tests/e2e -name 'test_*.py' ! -name test_system_calls.py ! -name test_read_outs.py | sort |
      ZEDEZU_BIN="$door_dir/zedezu" ZEDEZU_SOURCE="$source" ZEDEZU_TEST_CLOCK_OFFSET=$offset \
      xargs -P "$jobs" -I{} sh -c '/usr/bin/python3 -m pytest -q -p no:cacheprovider "$1" >"$2/e2e-$3-$(basename "$1").log" 2>&1 ||
                                   { echo "FAILED: $1 (log $2/e2e-$3-$(basename "$1").log)"; exit 1; }' _ {} "$logs" "$day"); then
    echo "end-to-end tests with the door on $day: passed"
  else
    echo "end-to-end tests with the door on $day: FAILED"
    e2e_failed=1
  fi
done
[ $failed = 0 ] && [ $e2e_failed = 0 ]
