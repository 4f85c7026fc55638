#!/usr/bin/env bash
# Installs the Debian packages that are missing: by default what building and
# running Klippvy needs; with --test also what the tests, benchmarks, fuzzing
# and packaging checks need; further names are packages that a script of its
# own needs.
#   tools/setup.sh [--test] [PACKAGE...]
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  # Qt's own Swedish texts: standard buttons and the file dialog
  qt6-translations-l10n
  # the narrow face the windows are laid out for: without it the default
  # face runs the codec dialog's labels into their values
  fonts-liberation2
  nlohmann-json3-dev
)
if [ "${1:-}" = "--test" ]; then
  shift
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth python3-xlib
    # the desktop entry, the metainfo, the JSON schema and the package
    desktop-file-utils appstream python3-jsonschema dpkg-dev file lintian
    # the desktop's choice of opener, and the window's class on X
    xdg-utils x11-utils
    # ffprobe, which the container fixtures' rows are held to
    ffmpeg
  )
fi
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
fi
