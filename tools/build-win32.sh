#!/usr/bin/env bash
# Builds the 32-bit Windows programs into build-win32/ with MinGW-w64:
# klippvy.exe, klippvy-check.exe and Codecs.dat beside them. Sets up what is
# missing first: the i386 architecture, the cross compiler, Wine (which
# runs the tests) and NSIS (which makes the installer). Extra arguments go
# to CMake (-DKLIPPVY_TESTS=ON, say).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++-mingw-w64-i686 wine wine32 nlohmann-json3-dev libcli11-dev googletest xvfb xauth zip nsis)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 "$@"
}
updated=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  apt_get update
  updated=1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ "$updated" -eq 1 ] || apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKLIPPVY_BENCH=OFF -DKLIPPVY_TESTS=OFF "$@"
cmake --build build-win32 -j"$(nproc)"
