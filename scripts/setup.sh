#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when any is missing; with --tests, also
# those the tests need.
set -euo pipefail

# zlib deflates the frames at build time; dpkg-dev and file work out the Debian package's
# dependencies (cpack -G DEB).
packages=(g++ cmake ninja-build libboost1.81-dev libfmt-dev zlib1g-dev libgtest-dev googletest
          clang-format curl python3 dpkg-dev file)
if [[ "${1:-}" == "--tests" ]]; then
  # clang for the ThreadSanitizer and fuzz builds; nginx and iproute2 for the tests behind a
  # proxy in network namespaces; lintian for the package test; mmdebstrap and systemd-nspawn
  # for the package under a booted systemd; Pillow and the font for the pictures
  # tools/render.py draws.
  packages+=(clang libclang-rt-14-dev nginx iproute2 lintian mmdebstrap systemd-container
             python3-pil fonts-dejavu-core)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
# node and npm check the Kubernetes manifests; they may come from elsewhere than Debian, with
# npm inside the nodejs package, so their commands are what counts.
if [[ "${1:-}" == "--tests" ]] && ! command -v npm > /dev/null; then
  missing+=(nodejs npm)
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
  "${missing[@]}"

# Debian starts and enables nginx when it installs it; the tests run their own in a namespace.
if [[ " ${missing[*]} " == *" nginx "* && -d /run/systemd/system ]]; then
  echo "Stopping and disabling the system's nginx: the tests start their own."
  "${as_root[@]}" systemctl disable --now nginx
fi
