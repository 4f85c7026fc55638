#!/usr/bin/env bash
# Takes the README's pictures: starts the window on a virtual display with
# films on its command line (the test films, a long path, a film of a few
# hundred bytes and one of nearly a hundred gigabytes, a 1080-line film) and
# writes the filled list at normal scale (docs/screenshot-list.png), at
# double scale (docs/screenshot-list-2x.png) and in a dark theme during a
# long scan, with the gauge's percentage (docs/screenshot-list-dark.png),
# and the codec dialog of the XviD film (docs/screenshot-codec-info.png).
# Settings and the Wine prefix are scratch folders, so the pictures do not
# depend on this machine's.
#   tools/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --test xdotool imagemagick adwaita-qt6
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}" --target klippvy >/dev/null

scratch="$(mktemp -d)"
# The films as a user's folder would hold them, under a short name that the
# pictures show.
films=/tmp/Filmer
[ ! -e "$films" ] || { echo "$films is in the way"; exit 1; }
trap 'rm -rf "$scratch" "$films"' EXIT
export XDG_CONFIG_HOME="$scratch/config" WINEPREFIX="$scratch/wine" LC_ALL=C.UTF-8
long="$films/Semester 2026/Gotland med hela familjen och alla vännerna/Sommarkväll vid havet i Visby.avi"
mkdir -p "$films" "$(dirname "$long")"
fixtures=(mpeg2_720x576_25.mpg ts_h264_1080p25_aac.ts h264_aac_25.mp4 vp9_10bit_opus_2997.webm wmv2_wma_240p25.wmv
  vcd_352x240_23976.dat mpeg1_352x288_25.m1v xvid_mp3.avi)
for f in "${fixtures[@]}"; do
  cp "tests/fixtures/$f" "$films/"
done
# A film's header in a file of 97 GiB (holes, no disk), and the first 326
# bytes of one.
cp tests/fixtures/huffyuv.avi "$long"
truncate -s 97G "$long"
head -c 326 tests/fixtures/mpeg1_320x240_2997.mpg > "$films/Förhandstitt.mpg"
# An MPEG film that takes a while to scan to its end, for the gauge.
recording="$films/Arkiv/Lång inspelning.mpg"
mkdir -p "$films/Arkiv"
cp tests/fixtures/mpeg2_720x576_25.mpg "$recording"
truncate -s 200G "$recording"
names=("$long" "$films/Förhandstitt.mpg")
for f in "${fixtures[@]}"; do
  names+=("$films/$f")
done

# Runs the window with the films given, waits for the list to fill, and
# saves the window as $1; the rest are the window's own options.
shot() {
  local picture="$1" screen="$2"
  shift 2
  xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
    set -euo pipefail
    picture="$1" codec="$2"
    shift 2
    build/klippvy "$@" &
    program=$!
    trap "kill $program 2>/dev/null || true" EXIT
    window=$(tools/x11_window.py wait "Klippvy 0.2" 60)
    sleep 4
    import -window "$window" "$picture"
    [ -n "$codec" ] || exit 0
    # The list has the keys: the last row (the XviD film), its popup and
    # the popup'"'"'s last item, "Codec-info...".
    xdotool windowfocus --sync "$window" key End shift+F10
    sleep 0.5
    xdotool key Up Return
    dialog=$(tools/x11_window.py wait "CODEC-information" 10)
    sleep 1
    import -window "$dialog" "$codec"
  ' shot "$picture" "${CODEC_PICTURE:-}" "$@"
}

CODEC_PICTURE=docs/screenshot-codec-info.png shot docs/screenshot-list.png 1024x640 "${names[@]}"
QT_SCALE_FACTOR=2 shot docs/screenshot-list-2x.png 2048x1280 "${names[@]}"
# In the dark picture the long film is scanned last and still running.
shot docs/screenshot-list-dark.png 1024x640 -style Adwaita-Dark "${names[@]}" "$recording"
echo "wrote docs/screenshot-list.png, docs/screenshot-list-2x.png, docs/screenshot-list-dark.png and docs/screenshot-codec-info.png"
