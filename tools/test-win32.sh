#!/usr/bin/env bash
# Builds the Windows tree with its tests (build-win32/) and runs them with
# ctest under Wine, in a prefix made for this run and removed after it: the
# codec registrations of ../shared/wine/codecs-imported.reg imported with
# Wine's own regedit, windows unmanaged so that they close at once under
# Xvfb. One wine server serves the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
shared="$repo/../shared"

tools/build-win32.sh -DKLIPPVY_TESTS=ON
# The Linux checker, which the comparison runs beside the Windows one.
tools/setup.sh --test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target klippvy-check -j"$(nproc)"

WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/klippvy-wine.XXXXXX")"
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineserver -p
wineboot -i
wine regedit /S "$(winepath -w "$shared/wine/codecs-imported.reg")"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null

ctest --test-dir build-win32 --output-on-failure -j"$(nproc)"
