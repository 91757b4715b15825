#!/usr/bin/env bash
# Plays the door locally: copies the example door directory to a scratch
# directory and starts the door there in local mode, on this terminal.
# Usage: scripts/demo.sh [path/to/zedezu]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$here/build/zedezu}"
case "$binary" in /*) ;; *) binary="$PWD/$binary" ;; esac
if [ ! -x "$binary" ]; then
  echo "demo: no door program at $binary (run 'make build' first)" >&2
  exit 1
fi
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "demo: local mode needs a terminal; run 'make demo' from an interactive shell" >&2
  exit 1
fi
scratch="$(mktemp -d "${TMPDIR:-/tmp}/zedezu-demo.XXXXXX")"
cp "$here"/examples/door/* "$scratch"/
echo "Door directory for this demo: $scratch"
echo "At the prompts type your name and answer Y for ANSI colour."
cd "$scratch"
status=0
"$binary" ZEDEZU.CFG LOCAL || status=$?
echo "The door ended with status $status. Score and bulletin files are in $scratch"
exit "$status"
