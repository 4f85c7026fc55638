#!/usr/bin/env bash
# Takes the pictures of the Windows build's codec dialog at 96 and 144 DPI:
# the window tests' dialog test, run under Wine on a virtual display in a
# scratch prefix at each DPI, writes the dialog as a bitmap, and
# docs/screenshot-codec-info-win32-<dpi>.png is made from it. The film is
# the XviD fixture copied to C:\Filmer\ in the prefix.
#   tools/screenshots-win32.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
if [ "${1:-}" != "--on-display" ]; then
  tools/setup.sh --test imagemagick
  tools/build-win32.sh -DKLIPPVY_TESTS=ON >/dev/null
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$repo/tools/screenshots-win32.sh" --on-display
fi

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/wine" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
wineboot -i >/dev/null 2>&1
wine regedit /S "$(winepath -w "$repo/tests/wine/codecs-imported.reg")"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
mkdir -p "$WINEPREFIX/drive_c/Filmer"
cp tests/fixtures/xvid_mp3.avi "$WINEPREFIX/drive_c/Filmer/"
for dpi in 96 144; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  wineserver -w
  KLIPPVY_PICTURE_DIR="$(winepath -w "$scratch")" KLIPPVY_PICTURE_FILM='C:\Filmer\xvid_mp3.avi' \
    wine build-win32/tests/win32/klippvy_window_tests.exe --gtest_filter='CodecDialogLook.DrawsTheDialogFace*' >/dev/null
  convert "$scratch/codec-info-$dpi.bmp" "docs/screenshot-codec-info-win32-$dpi.png"
done
echo "wrote docs/screenshot-codec-info-win32-96.png and docs/screenshot-codec-info-win32-144.png"
