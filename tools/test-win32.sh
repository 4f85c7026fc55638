#!/usr/bin/env bash
# Builds the Windows tree with its tests (build-win32/) and runs them with
# ctest under Wine, in a prefix made for this run and removed after it: the
# codec registrations of tests/wine/codecs-imported.reg imported with
# Wine's own regedit, windows unmanaged so that they close at once under
# Xvfb. One wine server serves the tests, on a virtual display for the
# window tests; then the Linux and the Windows checkers are compared on the
# fixtures, with a driver installed for one of the imported codecs, and
# the Windows package is made and tried (tools/check_win32_package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

# The builds, then this script again on a virtual display for the rest.
if [ "${1:-}" != "--on-display" ]; then
  tools/build-win32.sh -DKLIPPVY_TESTS=ON
  if ! command -v jq >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends jq
  fi
  # The Linux checker, which the comparison runs beside the Windows one.
  tools/setup.sh --test
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target klippvy-check -j"$(nproc)"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$repo/tools/test-win32.sh" --on-display
fi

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
wine regedit /S "$(winepath -w "$repo/tests/wine/codecs-imported.reg")"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null

# A window that waits for an answer (an unexpected message box) fails its
# test instead of holding up the run.
ctest --test-dir build-win32 --output-on-failure --timeout 120 -j"$(nproc)"

# The comparison reads the prefix's registry files from Linux too: stopping
# the server writes them. A DLL of Wine's, with its version resource, stands
# in for the Xvid driver that the registrations name.
system32="$WINEPREFIX/drive_c/windows/system32"
cp "$system32/comctl32.dll" "$system32/xvidvfw.dll"
wineserver -k
tests/win32/compare_checkers.sh "$repo/build/klippvy-check" "$repo/build-win32/klippvy-check.exe" "$repo/tests/fixtures"

# The zip and the installer, installed and removed under Wine.
tools/check_win32_package.sh "$repo/build/klippvy-check"
