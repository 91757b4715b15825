#!/usr/bin/env bash
# Runs every benchmark of the door and prints its figures.
# Usage: scripts/bench.sh BUILD_DIR
set -u
build=${1:-build}
src=$(cd "$(dirname "$0")/.." && pwd)
status=0
for b in "$build"/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
for p in "$src"/bench/*_bench.py; do
  [ -f "$p" ] || continue
  echo "== $(basename "$p")"
  ZEDEZU_BIN="$build/zedezu" ZEDEZU_SOURCE="$src" /usr/bin/python3 "$p" || status=1
done
exit $status
