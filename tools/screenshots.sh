#!/usr/bin/env bash
# Takes the README's pictures: starts the window on a virtual display with
# the test films on its command line, and writes the filled list to
# docs/screenshot-list.png and the codec dialog of the XviD film to
# docs/screenshot-codec-info.png. Settings and the Wine prefix are scratch
# folders, so the pictures do not depend on this machine's.
#   tools/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --test xdotool imagemagick
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target klippvy >/dev/null

scratch="$(mktemp -d)"
# The films as a user's folder would hold them, under a short name that the
# pictures show.
films=/tmp/Filmer
[ ! -e "$films" ] || { echo "$films is in the way"; exit 1; }
trap 'rm -rf "$scratch" "$films"' EXIT
export XDG_CONFIG_HOME="$scratch/config" WINEPREFIX="$scratch/wine" LC_ALL=C.UTF-8
mkdir -p "$films"
cp tests/fixtures/*.avi tests/fixtures/*.mpg tests/fixtures/*.m1v tests/fixtures/*.dat "$films/"

xvfb-run -a -s "-screen 0 1024x640x24" bash -c '
  set -euo pipefail
  build/klippvy "$0" &
  program=$!
  trap "kill $program 2>/dev/null || true" EXIT
  window=$(tools/x11_window.py wait "Klippvy 0.2" 60)
  sleep 3
  import -window "$window" docs/screenshot-list.png

  # The XviD film is the last of the eight rows (13 pixels each below the
  # menu and the column headers): a right click on it, then "Codec-info...".
  xdotool mousemove --window "$window" 300 $((42 + 7 * 13)) click 3
  sleep 0.5
  xdotool key Down Down Return
  dialog=$(tools/x11_window.py wait "CODEC-information" 10)
  sleep 1
  import -window "$dialog" docs/screenshot-codec-info.png
' "$films"
echo "wrote docs/screenshot-list.png and docs/screenshot-codec-info.png"
