#!/usr/bin/env bash
# Builds the Debian package from a copy of the working tree (so that
# dpkg-buildpackage leaves its results beside the copy, not beside the tree).
# Usage: scripts/build-deb.sh [output directory, default build-deb]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-build-deb}" && cd "${1:-build-deb}" && pwd)"
version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
tree="$out/zedezu-$version"
rm -rf "$tree"
mkdir -p "$tree"
tar -C "$here" --exclude='./build*' --exclude=./.git --exclude='./obj-*' -cf - . | tar -C "$tree" -xf -
ZEDEZU_BUILD_DESCRIPTION="$(git -C "$here" describe --always --dirty --tags 2>/dev/null || true)"
export ZEDEZU_BUILD_DESCRIPTION
(cd "$tree" && dpkg-buildpackage -us -uc -b --no-sign >"$out/build.log" 2>&1) || {
  tail -40 "$out/build.log" >&2
  echo "build-deb: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
rm -rf "$tree"
deb="$(ls -t "$out"/zedezu_"$version"_*.deb | head -1)"
echo "$deb"
