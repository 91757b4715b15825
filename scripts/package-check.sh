#!/usr/bin/env bash
# Builds the Debian package, lints it and its manual page, installs it with
# dpkg, plays a caller once through the installed door on a DOOR.SYS, and
# runs every board recipe of the README and the league's installed mailer
# recipe as written against it.
# For CI, which runs as root on a throwaway machine; it removes the package
# again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --packaging
echo "== manual page lint"
groff -ww -z -man docs/zedezu.6
mandoc -T lint -W warning docs/zedezu.6
echo "== package"
deb="$(scripts/build-deb.sh build-deb | tail -1)"
echo "$deb"
lintian --fail-on error "$deb" 2>/dev/null || {
  echo "package-check: lintian reports errors" >&2
  exit 1
}
dpkg -i "$deb" >/dev/null
trap 'dpkg -r zedezu >/dev/null' EXIT
/usr/games/zedezu --version
man -w zedezu >/dev/null
scratch="$(mktemp -d)"
cp /usr/share/zedezu/door/* "$scratch"/
printf '%s\r\n' COM1: 2400 8 1 N Y N N N "TEST CALLER" "A TOWN" 555 555 PW 10 1 \
  01-01-2026 3600 60 GR 23 Y 1 1 12-31-2030 1 Z 0 0 0 0 >"$scratch/DOOR.SYS"
(cd "$scratch" && ZEDEZU_COM1=stdio /usr/games/zedezu --check ZEDEZU.CFG >check.txt) || {
  cat "$scratch/check.txt" >&2
  exit 1
}
scripts/screenshots.py --bytes-only --examples /usr/share/zedezu/door /usr/games/zedezu "$scratch/shots" >/dev/null
rm -rf "$scratch"
echo "== the README's recipes against the installed program"
ZEDEZU_BIN=/usr/games/zedezu ZEDEZU_SOURCE="$PWD" /usr/bin/python3 -m pytest -q -p no:cacheprovider \
  tests/e2e/test_recipes.py
echo "== the league's mailer recipe as installed, with real binkd"
ZEDEZU_BIN=/usr/games/zedezu ZEDEZU_SOURCE="$PWD" ZEDEZU_LEAGUE_RECIPE=/usr/share/zedezu/league \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e/test_league.py
echo "package-check: 1 passed, 0 failed"
