#!/usr/bin/env bash
# Checks contrib/Containerfile. Always: its build stage installs what scripts/setup.sh installs
# by running it and passes the repository address on, its run stage installs nothing but the package the build stage made (and tini),
# it runs as an unprivileged user and exposes 8080. With FLIPBOOK_CONTAINER_BUILD=1 it also
# builds the image with podman (a Debian 12 base made by mmdebstrap, storage in a scratch
# folder) and runs it in a network namespace of its own; that takes minutes.
#
#   tests/deploy/container_test.sh
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
recipe=$repo/contrib/Containerfile
ignore=$repo/contrib/containerignore

fail() {
  echo "container test: $*" >&2
  exit 1
}

# The recipe's instructions, one a line, continuation lines joined and comments left out.
instructions() {
  sed -e '/^\s*#/d' "$recipe" | sed -e ':join' -e '/\\$/{N; s/\\\n/ /; b join}' | sed '/^\s*$/d'
}

stage_of() {  # prints the instructions of stage N (1 is the first FROM)
  instructions | awk -v stage="$1" '/^FROM /{count++} count == stage'
}

(($(instructions | grep -c '^FROM ') == 2)) || fail "expected a build stage and a run stage"
for stage in 1 2; do
  stage_of "$stage" | head -n 1 | grep -q '^FROM docker.io/library/debian:12\b' ||
    fail "stage $stage is not on Debian 12"
done

build=$(stage_of 1)
grep -q '^COPY scripts/setup.sh ' <<< "$build" &&
  grep -q '^RUN bash /src/scripts/setup.sh$' <<< "$build" ||
  fail "the build stage does not install its packages with scripts/setup.sh"
grep -q 'cpack -G DEB' <<< "$build" || fail "the build stage makes no Debian package"
grep -qx 'ARG FLIPBOOK_REPOSITORY' <<< "$build" &&
  grep -q -- '-DFLIPBOOK_REPOSITORY=$FLIPBOOK_REPOSITORY' <<< "$build" ||
  fail "the build stage does not pass --build-arg FLIPBOOK_REPOSITORY to the build"

run=$(stage_of 2)
installed=$(grep -o 'apt-get install [^&]*' <<< "$run" | tr -s ' ' '\n' |
  grep -v -e '^-' -e '^$' | grep -v -x -e apt-get -e install | sort | tr '\n' ' ')
[[ $installed == "/tmp/flipbook_*.deb tini " ]] ||
  fail "the run stage installs '$installed', not only the package and tini"
user=$(grep '^USER ' <<< "$run" | tail -n 1 | cut -d ' ' -f 2)
[[ -n $user && $user != root && $user != 0 ]] || fail "the image runs as '${user:-root}'"
grep -qx 'EXPOSE 8080' <<< "$run" || fail "the image does not expose 8080"
for pattern in '/build\*' '/.git' '/fuzz-out'; do
  grep -qx "$pattern" "$ignore" || fail "contrib/containerignore does not leave out $pattern"
done
echo "the recipe builds with setup.sh's packages and runs the package as $user on 8080"

[[ ${FLIPBOOK_CONTAINER_BUILD:-} == 1 ]] || {
  echo "recipe checked; FLIPBOOK_CONTAINER_BUILD=1 builds and runs the image"
  exit 0
}

for tool in podman runc mmdebstrap; do
  command -v "$tool" > /dev/null || fail "$tool is missing: apt-get install podman runc mmdebstrap"
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/flipbook-container.XXXXXX")
# vfs storage and runc work where overlay mounts and crun do not (crun refuses a host whose
# cgroups are half version 1, half version 2).
podman=(podman --root "$scratch/storage" --runroot "$scratch/run" --storage-driver vfs
        --runtime runc)
cleanup() {
  "${podman[@]}" rm -f -a > /dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# No registry is reachable here: the base image is made from Debian's packages, under the name
# the recipe asks for.
mmdebstrap --quiet --variant=minbase bookworm "$scratch/debian.tar"
"${podman[@]}" import --quiet "$scratch/debian.tar" docker.io/library/debian:12 > /dev/null
image=localhost/flipbook:test
"${podman[@]}" build --pull=never --isolation chroot --network host -f "$recipe" \
  --ignorefile "$ignore" -t "$image" "$repo" > "$scratch/build.log" 2>&1 ||
  { tail -n 40 "$scratch/build.log" >&2; fail "the image did not build"; }
echo "built the image, $("${podman[@]}" image inspect --format '{{.Size}}' "$image") bytes"

# podman raises the container's limits past what an unprivileged sandbox may: ask for what the
# test already has.
"$repo/scripts/isolated.sh" bash -c '
  set -euo pipefail
  podman=("${@:3}" run --network host --ulimit "nofile=$(ulimit -Hn)" --ulimit nproc=4096)
  uid=$("${podman[@]}" --rm --entrypoint id "$2" -u)
  [[ $uid != 0 ]] || { echo "the container runs as root" >&2; exit 1; }
  "${podman[@]}" -d --name flipbook "$2" > /dev/null
  for _ in $(seq 100); do curl -sf localhost:8080/list > "$1/list.json" && break; sleep 0.1; done
  "${@:3}" stop -t 5 flipbook > /dev/null
  grep -q "\"parrot\"" "$1/list.json" || { echo "the container did not answer /list" >&2; exit 1; }
  echo "the container runs as user $uid and answers /list"
' isolated "$scratch" "$image" "${podman[@]}"
