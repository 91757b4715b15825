#!/usr/bin/env bash
# Installs the Debian packages the door's build, tests and benchmarks need.
# As root it runs apt-get itself, through sudo when that works without a
# password, and otherwise it prints the one command to run.
# With --packaging it installs what the Debian package, the manual page's
# lint and the screenshots need instead (make deb, make screenshots).
set -u
packages=(cmake make g++ clang libgtest-dev libgmock-dev libbenchmark-dev
          libncurses-dev nlohmann-json3-dev libclang-rt-14-dev python3 python3-pyte python3-pytest
          faketime tmux util-linux groff-base inetutils-telnetd inetutils-telnet tidy python3-html5lib
          strace valgrind libsodium-dev pkg-config binkd)
if [ "${1:-}" = "--packaging" ]; then
  packages=(cmake make g++ libncurses-dev nlohmann-json3-dev libsodium-dev pkg-config git debhelper dpkg-dev lintian mandoc
            groff-base python3 python3-pyte ansilove)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo -n)
else
  echo "Missing packages. Please run as root:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# The telnet server and binkd are only ever started by the tests: no package
# may start a service (its inetd, binkd's daemon) while installing, and the
# lines their packages add to inetd.conf are switched off.
policy=/usr/sbin/policy-rc.d
own_policy=0
if [ ! -e "$policy" ]; then
  "${run[@]}" sh -c "printf '#!/bin/sh\nexit 101\n' > $policy && chmod 755 $policy" && own_policy=1
fi
"${run[@]}" apt-get update -qq || true
"${run[@]}" apt-get install -y -qq "${missing[@]}"
status=$?
# binkd likewise: the league's tests start their own, on ports of their own.
if command -v update-inetd >/dev/null 2>&1; then
  "${run[@]}" update-inetd --disable telnet >/dev/null 2>&1 || true
  "${run[@]}" update-inetd --disable binkp >/dev/null 2>&1 || true
fi
[ "$own_policy" -eq 1 ] && "${run[@]}" rm -f "$policy"
exit $status
