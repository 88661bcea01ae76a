#!/usr/bin/env bash
# The Debian package under a real systemd: a minimal Debian 12 tree (mmdebstrap, kept in the
# build folder), booted with systemd-nspawn on a throwaway overlay, in a network namespace of
# its own joined to the test's by a veth pair. In it the package is installed (enabled, started,
# answering, as a dynamic user), the service killed (restarted by Restart=on-failure), its log
# flooded (the journal keeps every line), the loopback drop-in added (the test's side no longer
# served, the container's own loopback still served), upgraded (restarted), removed (stopped)
# and purged (nothing left).
#
#   tests/deploy/systemd_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: systemd_test.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

fail() {
  echo "systemd test: $*" >&2
  exit 1
}

[[ $(id -u) -eq 0 ]] || { echo "not root: the package is not tried under systemd"; exit 0; }
for tool in mmdebstrap systemd-nspawn; do
  command -v "$tool" > /dev/null || fail "needs $tool (bash scripts/setup.sh --tests)"
done
scratch=${FLIPBOOK_SYSTEMD_SCRATCH:-}
if [[ -z $scratch ]]; then
  # --- The tree and the packages, made with the host's network ------------------------------
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/flipbook-systemd.XXXXXX")
  chmod 755 "$scratch"
  trap 'rm -rf "$scratch"' EXIT
  # What the tree holds: systemd, the package's dependencies, curl for the checks from inside.
  packages=systemd,systemd-sysv,libfmt9,curl
  tree=$build/systemd-tree
  if [[ ! -x $tree/usr/lib/systemd/systemd ||
    $(cat "$tree.packages" 2> /dev/null) != "$packages" ]]; then
    rm -rf "$tree"
    mmdebstrap --variant=minbase --include="$packages" bookworm "$tree" > "$scratch/tree.log" \
      2>&1 || { cat "$scratch/tree.log" >&2; fail "mmdebstrap failed"; }
    echo "$packages" > "$tree.packages"
    echo "made a Debian 12 tree with $packages"
  fi
  mkdir "$scratch/packages"
  commits=$(git -C "$repo" rev-list --count HEAD 2> /dev/null || echo 0)
  package() {  # NAME BUILD_NUMBER
    (cd "$build" && cpack -G DEB -B "$scratch/$1" -D FLIPBOOK_BUILD_NUMBER="$2" \
      > "$scratch/$1.log" 2>&1) || { cat "$scratch/$1.log" >&2; fail "cpack failed"; }
    mv "$scratch/$1"/flipbook_*.deb "$scratch/packages/$1.deb"
  }
  package first "$commits"
  package newer "$((commits + 1))"
  cp "$repo/contrib/loopback-only.conf" "$scratch/packages/"
  # The rest runs in a mount and network namespace of its own: the veth pair, the container's
  # mounts and its port 8080 are seen nowhere else.
  FLIPBOOK_SYSTEMD_SCRATCH=$scratch unshare --mount --net bash "$0" "$build"
  exit
fi
tree=$build/systemd-tree
newer_build=$(dpkg-deb -f "$scratch/packages/newer.deb" Version)
nspawn=
holder=
cleanup() {
  [[ -n $nspawn ]] && kill "$nspawn" 2> /dev/null && wait "$nspawn" 2> /dev/null
  [[ -n $holder ]] && kill "$holder" 2> /dev/null
  return 0
}
trap cleanup EXIT

# --- Booting it -------------------------------------------------------------------------------

# The container's network: a namespace held open by a sleeping process, one end of the pair.
ip link set lo up
unshare --net sleep infinity &
holder=$!
for _ in $(seq 50); do
  [[ $(readlink "/proc/$holder/ns/net") != $(readlink /proc/self/ns/net) ]] && break
  sleep 0.02
done
box=10.78.0.2
ip link add fb-outside type veth peer name fb-inside netns "/proc/$holder/ns/net"
ip address add 10.78.0.1/24 dev fb-outside
ip link set fb-outside up
nsenter -t "$holder" -n sh -c "ip link set lo up && ip address add $box/24 dev fb-inside &&
  ip link set fb-inside up"

# No machine manager here: the container registers nowhere and stays in the test's cgroup. The
# unit's address filter and IP accounting are BPF programs on its cgroup: they need the unified
# cgroup hierarchy in the container, whatever the host has, and the bpf() call, which nspawn
# otherwise refuses.
SYSTEMD_NSPAWN_UNIFIED_HIERARCHY=1 systemd-nspawn --boot --register=no --keep-unit \
  --volatile=overlay --console=pipe --system-call-filter=bpf \
  --network-namespace-path="/proc/$holder/ns/net" --bind-ro="$scratch/packages:/packages" \
  --machine=flipbook-test -D "$tree" < /dev/null > "$scratch/boot.log" 2>&1 &
nspawn=$!
started=$SECONDS
leader=
for _ in $(seq 100); do
  leader=$(pgrep -P "$nspawn" -x systemd || true)
  [[ -n $leader ]] && break
  sleep 0.1
done
[[ -n $leader ]] || { cat "$scratch/boot.log" >&2; fail "systemd did not start in the container"; }
inside() { nsenter -t "$leader" -a "$@"; }
state=$(timeout 60 nsenter -t "$leader" -a systemctl is-system-running --wait || true)
[[ $state == running ]] ||
  { inside systemctl --failed --no-pager >&2 || true; fail "the container's systemd is $state"; }
echo "booted systemd in $((SECONDS - started)) s"

# --- The package's life -----------------------------------------------------------------------

apt_get() { inside env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@" > "$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; fail "apt-get $* failed"; }; }
main_pid() { inside systemctl show -p MainPID --value flipbook; }
answers() {  # WHERE: inside, or outside (the test's side of the pair)
  local url=localhost:8080/list run=(inside)
  [[ $1 == outside ]] && url=$box:8080/list run=()
  for _ in $(seq 50); do
    "${run[@]}" curl -s -m 1 "$url" 2> /dev/null | grep -q '"parrot"' && return 0
    sleep 0.1
  done
  return 1
}
running_again() {  # OLD_PID: a new process, active and answering
  local pid
  for _ in $(seq 100); do
    pid=$(main_pid)
    [[ $pid != 0 && $pid != "$1" ]] && inside systemctl is-active --quiet flipbook && break
    sleep 0.1
  done
  [[ $pid != 0 && $pid != "$1" ]] && answers inside
}

apt_get install --no-install-recommends /packages/first.deb
[[ $(inside systemctl is-enabled flipbook) == enabled ]] || fail "installing did not enable it"
inside systemctl is-active --quiet flipbook || fail "installing did not start it"
answers inside || fail "the installed service does not answer /list"
first_pid=$(main_pid)
echo "installed $(inside dpkg-query -W -f '${Version}' flipbook): enabled, active (process" \
  "$first_pid), answering"

uid=$(inside stat -c %u "/proc/$first_pid")
((uid >= 61184 && uid <= 65519)) || fail "the service runs as uid $uid, not a dynamic user's"
! inside grep -q -e flipbook -e ":$uid:" /etc/passwd || fail "installing added a user to /etc/passwd"
echo "runs as dynamic user $uid, in no /etc/passwd"

answers outside || fail "the service does not answer the test's side of the pair"
inside sh -c "kill -KILL $first_pid"
running_again "$first_pid" || fail "Restart=on-failure did not bring it back after a kill"
restarted_pid=$(main_pid)
echo "killed: restarted by systemd (process $restarted_pid, restarts" \
  "$(inside systemctl show -p NRestarts --value flipbook)), answering"

# Every request names its set in one line: a burst of them, more than journald's default lets
# through (10,000 lines in 30 s, scaled by the free space of the journal's file system: about
# 32,000 here), must reach the journal whole.
lines=60000
since=$(inside date '+%Y-%m-%d %H:%M:%S')
inside curl -s -o /dev/null "localhost:8080/flood-[1-$lines]" || fail "the log flood failed"
kept=0
for _ in $(seq 50); do
  kept=$(inside journalctl -u flipbook --since "$since" -o cat | grep -c 'Frame source flood-' ||
    true)
  ((kept >= lines)) && break
  sleep 0.2
done
((kept == lines)) || fail "the journal kept $kept of $lines lines"
inside journalctl -u flipbook --since "$since" -o cat | grep -q 'Suppressed' &&
  fail "journald suppressed some of the service's lines"
echo "the journal kept all $lines lines of a flood in $((SECONDS - started)) s since boot"

bytes=$(inside systemctl show -p IPEgressBytes --value flipbook)
[[ $bytes =~ ^[0-9]+$ ]] && ((bytes > 0)) || fail "IP accounting counted $bytes bytes sent"
echo "IP accounting: $bytes bytes sent"

inside mkdir -p /etc/systemd/system/flipbook.service.d
inside cp /packages/loopback-only.conf /etc/systemd/system/flipbook.service.d/
inside systemctl daemon-reload
inside systemctl restart flipbook
answers inside || fail "with the loopback drop-in, the service does not answer loopback"
curl -s -m 2 "$box:8080/list" > /dev/null &&
  fail "with the loopback drop-in, the service still answers the test's side of the pair"
echo "loopback drop-in: served from inside, nothing from outside"
inside rm -r /etc/systemd/system/flipbook.service.d
inside systemctl daemon-reload

before=$(main_pid)
apt_get install --no-install-recommends /packages/newer.deb
[[ $(inside dpkg-query -W -f '${Version}' flipbook) == "$newer_build" ]] ||
  fail "the upgrade left $(inside dpkg-query -W -f '${Version}' flipbook) installed"
running_again "$before" || fail "the upgrade did not restart the service"
echo "upgraded to $(inside dpkg-query -W -f '${Version}' flipbook): restarted (process" \
  "$(main_pid)), answering"

last=$(main_pid)
apt_get remove flipbook
! inside systemctl is-active --quiet flipbook || fail "removing left the service active"
! inside sh -c "kill -0 $last" 2> /dev/null || fail "removing left process $last running"
[[ $(inside systemctl is-enabled flipbook 2> /dev/null || true) == masked ]] ||
  fail "removing did not mask the unit"
echo "removed: stopped, the unit masked"

apt_get purge flipbook
left=$(inside find /etc /var/lib/systemd /usr/lib/systemd /usr/share/doc /usr/share/man /usr/bin \
  -name '*flipbook*' 2> /dev/null || true)
[[ -z $left ]] || fail "the purge left: $left"
echo "purged: nothing left"
version=$(inside systemctl --version | sed -n '1s/^systemd \([0-9]*\).*/\1/p')
echo "under systemd $version: installed, restarted, logged, filtered, upgraded, removed, purged"
