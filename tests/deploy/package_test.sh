#!/usr/bin/env bash
# Builds the Debian package from a built folder, installs it and checks what it holds: the
# binary runs, the docs and the systemd unit are in their places, the unit verifies and the
# package names the libraries it links. The installed service is never started on the host; it
# answers one request in a network namespace of its own.
#
#   tests/deploy/package_test.sh BUILD_DIR
#
# As root, where no flipbook package is installed yet, the package is installed with apt and
# purged at the end; otherwise it is unpacked into a scratch root.
set -euo pipefail

build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/flipbook-package.XXXXXX")
chmod 755 "$scratch"  # apt reads the package as its own unprivileged user
installed=no
apt_options=(-y -q -o DPkg::Lock::Timeout=300)
cleanup() {
  if [[ $installed == yes ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge "${apt_options[@]}" flipbook \
      > "$scratch/purge.log" 2>&1 ||
      { cat "$scratch/purge.log" >&2; echo "could not purge flipbook" >&2; }
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "package test: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$scratch/out" > "$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(echo "$scratch"/out/flipbook_*.deb)
[[ -f $deb ]] || fail "cpack made no flipbook_*.deb"
echo "built $(basename "$deb"), $(du -k "$deb" | cut -f 1) kB"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libfmt; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: were the dependencies worked out?"
done

unit_path=usr/lib/systemd/system/flipbook.service
dpkg-deb -c "$deb" > "$scratch/contents.txt"
for file in usr/bin/flipbook usr/share/doc/flipbook/{README,deploying}.md "$unit_path"; do
  grep -q " \./$file\$" "$scratch/contents.txt" || fail "the package lacks /$file"
done

if [[ $(id -u) -eq 0 ]] && ! dpkg-query -W flipbook > /dev/null 2>&1; then
  installed=yes
  DEBIAN_FRONTEND=noninteractive apt-get install "${apt_options[@]}" --no-install-recommends \
    "$deb" > "$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; fail "apt-get install failed"; }
  root=/
  echo "installed with apt"
else
  root=$scratch/root
  dpkg -x "$deb" "$root"
  echo "unpacked into a scratch root"
fi
binary=$root/usr/bin/flipbook
unit=$root/$unit_path

"$binary" -help > "$scratch/help.txt" 2>&1 || fail "flipbook -help exited $?"
grep -q -- '-vmodule' "$scratch/help.txt" || fail "flipbook -help printed no options"

grep -qx 'ExecStart=/usr/bin/flipbook' "$unit" || fail "the unit starts $(grep ExecStart "$unit")"
if command -v systemd-analyze > /dev/null; then
  if [[ $root != / ]]; then
    # Unpacked, the binary is not where the unit names it: verify a copy that points into the
    # scratch root.
    sed "s|^ExecStart=/usr/bin/flipbook|ExecStart=$binary|" "$unit" > "$scratch/flipbook.service"
    unit=$scratch/flipbook.service
  fi
  # It warns of an unknown key or a bad value and still exits 0: any word from it is a fault.
  if ! systemd-analyze verify "$unit" > "$scratch/verify.log" 2>&1 || [[ -s $scratch/verify.log ]]
  then
    cat "$scratch/verify.log" >&2
    fail "systemd-analyze verify found faults in the unit"
  fi
  echo "the unit verifies"
else
  echo "no systemd-analyze here: the unit is not verified"
fi

# The packaged binary serves, away from the host's port 8080.
"$repo/scripts/isolated.sh" sh -c '
  "$1" 2> "$2" &
  service=$!
  for attempt in $(seq 50); do
    curl -sf localhost:8080/list > "$3" && break
    sleep 0.1
  done
  kill $service
  wait $service 2> /dev/null
  true' sh "$binary" "$scratch/service.log" "$scratch/list.json"
grep -q '"parrot"' "$scratch/list.json" ||
  { cat "$scratch/service.log" >&2; fail "the packaged binary did not answer /list"; }
echo "the package installs and serves, its unit verifies"
