#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, when any is missing; with --tests, also
# those the tests need.
set -euo pipefail

# dpkg-dev and file work out the Debian package's dependencies (cpack -G DEB).
packages=(g++ cmake ninja-build libboost1.81-dev libfmt-dev libgtest-dev googletest
          clang-format curl python3 dpkg-dev file)
if [[ "${1:-}" == "--tests" ]]; then
  # clang for the ThreadSanitizer and fuzz builds, iproute2 for the tests' network namespaces.
  packages+=(clang libclang-rt-14-dev iproute2)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
  "${missing[@]}"
