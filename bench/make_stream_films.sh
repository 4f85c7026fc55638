#!/bin/sh
# Makes the two-hour films of the transport stream, Windows Media, Flash and
# Ogg readers for the container benchmarks, with Debian's ffmpeg: a
# transport stream of H.264 and AAC (188-byte packets), an M2TS of the same
# (192-byte packets), a WMV, an FLV and an Ogg film, 1280 x 720 at 25
# frames per second, about 700 MB each. Each is ten seconds encoded once
# and repeated by stream copy, so the timestamps run on for two hours. They
# go beside the MP4 and Matroska films (build/container-bench-films, or the
# given directory), never into the repository. Films already made are kept.
#   bench/make_stream_films.sh [DIR]
set -eu
out="${1:-$(dirname "$0")/../build/container-bench-films}"
mkdir -p "$out"

"$(dirname "$0")/../tools/setup.sh" ffmpeg

ff() {
    ffmpeg -hide_banner -loglevel fatal -y "$@"
}

# long NAME PIECE FORMAT: PIECE repeated for two hours (720 times ten seconds).
long() {
    name=$1 piece=$2 format=$3
    [ -s "$out/$name" ] && return 0
    ff -stream_loop 719 -i "$out/$piece" -map 0 -c copy -f "$format" "$out/$name.part"
    mv "$out/$name.part" "$out/$name"
}

source="-f lavfi -i testsrc2=size=1280x720:rate=25:duration=10 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10"
if [ ! -s "$out/piece_h264.ts" ]; then
    # shellcheck disable=SC2086
    ff $source -c:v libx264 -preset veryfast -b:v 700k -maxrate 700k -bufsize 1400k -g 50 -c:a aac -b:a 128k -f mpegts "$out/piece_h264.ts"
fi
if [ ! -s "$out/piece.wmv" ]; then
    # shellcheck disable=SC2086
    ff $source -c:v wmv2 -b:v 700k -c:a wmav2 -b:a 128k -f asf "$out/piece.wmv"
fi
if [ ! -s "$out/piece.ogv" ]; then
    # shellcheck disable=SC2086
    ff $source -c:v libtheora -b:v 700k -c:a libvorbis -b:a 128k -f ogg "$out/piece.ogv"
fi

long two_hours.ts piece_h264.ts mpegts
[ -s "$out/two_hours.m2ts" ] || {
    ff -stream_loop 719 -i "$out/piece_h264.ts" -map 0 -c copy -f mpegts -mpegts_m2ts_mode 1 "$out/two_hours.m2ts.part"
    mv "$out/two_hours.m2ts.part" "$out/two_hours.m2ts"
}
long two_hours.wmv piece.wmv asf
long two_hours.flv piece_h264.ts flv
long two_hours.ogv piece.ogv ogg
