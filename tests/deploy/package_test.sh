#!/usr/bin/env bash
# Builds the Debian package from a built folder and checks it: what it holds, its version, its
# unit, lintian, and its life on a box: install (the service enabled, started and answering),
# upgrade to a newer build (restarted and answering), removal (stopped) and purge (nothing
# left).
#
#   tests/deploy/package_test.sh BUILD_DIR
#
# The life cycle needs root and a box without the package. Where systemd runs, the real one
# serves, in a network namespace of its own (a runtime drop-in), so it never takes the host's
# port 8080. Where it does not, the test runs in a mount and network namespace of its own in
# which the maintainer scripts see systemd and meet a stand-in systemctl that records every call
# and runs the unit's ExecStart itself: their effects are checked directly.
set -euo pipefail

build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

fail() {
  echo "package test: $*" >&2
  exit 1
}

systemd_runs() { [[ -d /run/systemd/system && ${FLIPBOOK_ISOLATED:-} != package ]]; }

# Without systemd, everything below runs again in namespaces of its own (see the top).
if [[ $(id -u) -eq 0 && ${FLIPBOOK_ISOLATED:-} != package ]] && ! systemd_runs; then
  FLIPBOOK_ISOLATED=package exec unshare --mount --net bash "$0" "$build"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/flipbook-package.XXXXXX")
chmod 755 "$scratch"  # apt reads the package as its own unprivileged user
installed=no
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300)
dropin=/run/systemd/system/flipbook.service.d/private-network.conf
cleanup() {
  if [[ $installed == yes ]]; then
    "${apt[@]}" purge flipbook > "$scratch/cleanup.log" 2>&1 ||
      { cat "$scratch/cleanup.log" >&2; echo "could not purge flipbook" >&2; }
  fi
  if systemd_runs && [[ -f $dropin ]]; then
    rm -f "$dropin"
    rmdir "$(dirname "$dropin")" 2> /dev/null || true
    systemctl daemon-reload
  fi
  [[ -f $scratch/stand-in/flipbook.pid ]] && kill "$(cat "$scratch/stand-in/flipbook.pid")" \
    2> /dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# --- The package ------------------------------------------------------------------------------

# Two packages of the same build: the second numbered as the next commit's would be.
package() {  # OUT_DIR [cpack option...]
  local out=$1
  shift
  (cd "$build" && cpack -G DEB -B "$out" "$@" > "$out.log" 2>&1) ||
    { cat "$out.log" >&2; fail "cpack failed"; }
  echo "$out"/flipbook_*.deb
}
deb=$(package "$scratch/first")
[[ -f $deb ]] || fail "cpack made no flipbook_*.deb"
version=$(dpkg-deb -f "$deb" Version)
echo "built $(basename "$deb"), $(du -k "$deb" | cut -f 1) kB"

# The version is the changelog's top entry and the commit count.
release=$(sed -n '1s/^flipbook (\([0-9.]*\)).*/\1/p' "$repo/contrib/debian/changelog")
commits=$(git -C "$repo" rev-list --count HEAD 2> /dev/null || echo 0)
[[ $version == "$release+$commits" ]] ||
  fail "version $version, not the changelog's $release and the commit count $commits"
newer_deb=$(package "$scratch/newer" -D FLIPBOOK_BUILD_NUMBER=$((commits + 1)))
newer_version=$(dpkg-deb -f "$newer_deb" Version)
dpkg --compare-versions "$newer_version" gt "$version" ||
  fail "the next build's $newer_version does not upgrade $version"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libfmt; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: were the dependencies worked out?"
done

unit_path=usr/lib/systemd/system/flipbook.service
dpkg-deb -c "$deb" > "$scratch/contents.txt"
for file in usr/bin/flipbook usr/share/man/man1/flipbook.1.gz "$unit_path" \
  usr/share/doc/flipbook/{README.md,deploying.md,copyright,changelog.gz}; do
  grep -q " \./$file\$" "$scratch/contents.txt" || fail "the package lacks /$file"
done
dpkg-deb -I "$deb" postinst > /dev/null || fail "the package has no maintainer scripts"

if command -v lintian > /dev/null; then
  # Only errors and warnings fail; lintian refuses nothing for running as root.
  lintian --pedantic -I "$deb" 2>&1 | grep -v '^running with root privileges' |
    tee "$scratch/lintian.log"
  ! grep -q '^[EW]:' "$scratch/lintian.log" || fail "lintian found errors or warnings"
  echo "lintian --pedantic: no errors or warnings"
else
  echo "no lintian here: the package is not linted"
fi

root=$scratch/root
dpkg -x "$deb" "$root"
"$root/usr/bin/flipbook" -help > "$scratch/help.txt" 2>&1 || fail "flipbook -help exited $?"
grep -q -- '-vmodule' "$scratch/help.txt" || fail "flipbook -help printed no options"
unit=$root/$unit_path
grep -qx 'ExecStart=/usr/bin/flipbook' "$unit" || fail "the unit starts $(grep ExecStart "$unit")"
if command -v systemd-analyze > /dev/null; then
  # Unpacked, the binary is not where the unit names it: verify a copy that points into the
  # scratch root, with the loopback drop-in of contrib/. It warns of an unknown key or a bad
  # value and still exits 0: any word from it is a fault.
  sed "s|^ExecStart=/usr/bin/flipbook|ExecStart=$root/usr/bin/flipbook|" "$unit" \
    > "$scratch/flipbook.service"
  mkdir "$scratch/flipbook.service.d"
  cp "$repo/contrib/loopback-only.conf" "$scratch/flipbook.service.d/"
  if ! systemd-analyze verify "$scratch/flipbook.service" > "$scratch/verify.log" 2>&1 ||
    [[ -s $scratch/verify.log ]]; then
    cat "$scratch/verify.log" >&2
    fail "systemd-analyze verify found faults in the unit"
  fi
  echo "the unit verifies, with contrib/loopback-only.conf"
else
  echo "no systemd-analyze here: the unit is not verified"
fi

# --- Its life on a box ------------------------------------------------------------------------

if [[ $(id -u) -ne 0 ]]; then
  echo "not root: install, upgrade, removal and purge are not tested"
  exit 0
fi
if dpkg-query -W -f '${db:Status-Status}' flipbook 2> /dev/null | grep -qv '^not-installed$'; then
  [[ ${CI:-} == true ]] && fail "flipbook is installed on this box already"
  echo "flipbook is installed on this box already: its life cycle is not tested"
  exit 0
fi

if systemd_runs; then
  mkdir -p "$(dirname "$dropin")"
  printf '[Service]\nPrivateNetwork=yes\n' > "$dropin"
  systemctl daemon-reload
  service_pid() {
    systemctl is-active --quiet flipbook || return 0
    systemctl show -p MainPID --value flipbook
  }
  in_service_network() { nsenter -t "$(service_pid)" -n "$@"; }
  expect_call() { :; }
  echo "systemd runs here: the real one starts the service, in a network of its own"
else
  # The maintainer scripts look for this folder to know that systemd runs.
  mkdir -p /run/systemd
  mount -t tmpfs flipbook-test /run/systemd
  mkdir /run/systemd/system
  # A container's policy may forbid starting services; here the scripts must be let through.
  if [[ -e /usr/sbin/policy-rc.d ]]; then
    printf '#!/bin/sh\nexit 0\n' > "$scratch/policy-rc.d"
    chmod 755 "$scratch/policy-rc.d"
    mount --bind "$scratch/policy-rc.d" /usr/sbin/policy-rc.d
  fi
  ip link set lo up
  mkdir -p "$scratch/stand-in"
  cp "$here/systemctl_stand_in.sh" "$scratch/stand-in/systemctl"
  chmod 755 "$scratch/stand-in/systemctl"
  # apt gives the scripts a PATH of its own.
  apt+=(-o "DPkg::Path=$scratch/stand-in:/usr/sbin:/usr/bin:/sbin:/bin")
  export FLIPBOOK_STAND_IN=$scratch/stand-in
  service_pid() {
    local pid
    pid=$(cat "$scratch/stand-in/flipbook.pid" 2> /dev/null) || return 0
    kill -0 "$pid" 2> /dev/null && echo "$pid"
    return 0
  }
  in_service_network() { "$@"; }
  # The scripts asked systemctl for this since the last step; the record starts afresh.
  expect_call() {  # CALL WHAT
    grep -qx "$1" "$scratch/stand-in/calls" 2> /dev/null ||
      fail "$2 did not $1 (it asked: $(tr '\n' ';' < "$scratch/stand-in/calls" 2> /dev/null))"
    rm -f "$scratch/stand-in/calls"
  }
  echo "no systemd here: the scripts meet a stand-in systemctl, in namespaces of their own"
fi

answers() {
  for _ in $(seq 50); do
    in_service_network curl -sf localhost:8080/list 2> /dev/null | grep -q '"parrot"' && return 0
    sleep 0.1
  done
  return 1
}

wants=/etc/systemd/system/multi-user.target.wants/flipbook.service

installed=yes
"${apt[@]}" install --no-install-recommends "$deb" > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "apt-get install failed"; }
[[ -L $wants ]] || fail "installing did not enable the unit ($wants is missing)"
expect_call 'start flipbook.service' installing
first_pid=$(service_pid)
[[ -n $first_pid ]] ||
  { cat "$scratch/install.log" >&2; fail "installing did not start the service"; }
answers || fail "the installed service does not answer /list"
echo "installed $version: enabled, started (process $first_pid), answering"

"${apt[@]}" install --no-install-recommends "$newer_deb" > "$scratch/upgrade.log" 2>&1 ||
  { cat "$scratch/upgrade.log" >&2; fail "the upgrade failed"; }
[[ $(dpkg-query -W -f '${Version}' flipbook) == "$newer_version" ]] ||
  fail "the upgrade left $(dpkg-query -W -f '${Version}' flipbook) installed"
grep -q 'already the newest' "$scratch/upgrade.log" && fail "apt saw nothing newer"
expect_call 'restart flipbook.service' upgrading
second_pid=$(service_pid)
[[ -n $second_pid && $second_pid != "$first_pid" ]] ||
  fail "the upgrade did not restart the service (process ${second_pid:-none})"
answers || fail "the upgraded service does not answer /list"
echo "upgraded to $newer_version: restarted (process $second_pid), answering"

"${apt[@]}" remove flipbook > "$scratch/remove.log" 2>&1 ||
  { cat "$scratch/remove.log" >&2; fail "apt-get remove failed"; }
expect_call 'stop flipbook.service' removing
[[ -z $(service_pid) ]] || fail "removing left the service running"
kill -0 "$second_pid" 2> /dev/null && fail "removing left process $second_pid running"
[[ ! -e /usr/bin/flipbook ]] || fail "removing left /usr/bin/flipbook"
[[ $(readlink /etc/systemd/system/flipbook.service) == /dev/null ]] ||
  fail "removing did not mask the unit"
echo "removed: stopped, the unit masked until a purge"

"${apt[@]}" purge flipbook > "$scratch/purge.log" 2>&1 ||
  { cat "$scratch/purge.log" >&2; fail "apt-get purge failed"; }
installed=no
dpkg-query -W -f '${db:Status-Status}' flipbook 2> /dev/null | grep -qv '^not-installed$' &&
  fail "dpkg still knows flipbook after the purge"
left=$(find /etc /var/lib/systemd /lib/systemd /usr/lib/systemd /usr/share/doc /usr/share/man \
  /usr/bin -name '*flipbook*' 2> /dev/null)
[[ -z $left ]] || fail "the purge left: $left"
echo "purged: nothing left"
echo "the package installs, upgrades, removes and purges cleanly"
