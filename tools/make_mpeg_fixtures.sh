#!/bin/sh
# Makes the small MPEG fixtures of tests/fixtures with Debian's ffmpeg, so
# that the MPEG video scanner meets streams written by a common tool: an
# MPEG-1 elementary stream, MPEG-1 and MPEG-2 program streams, and a
# video-CD-style file with the extension dat.
set -eu

out="${1:-$(dirname "$0")/../tests/fixtures}"
mkdir -p "$out"

ff() {
    size=$1 rate=$2 frames=$3
    shift 3
    ffmpeg -hide_banner -loglevel error -y -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
        -f lavfi -i "testsrc=size=$size:rate=$rate" \
        -f lavfi -i sine=frequency=440:sample_rate=44100 \
        -frames:v "$frames" -map_metadata -1 "$@"
}

# MPEG-1 video alone, 25 frames per second (rate code 3).
ff 352x288 25 50 -map 0:v -c:v mpeg1video -q:v 31 -g 12 -bf 2 -f mpeg1video "$out/mpeg1_352x288_25.m1v"

# MPEG-1 program stream with sound, 29.97 frames per second (rate code 4).
ff 320x240 30000/1001 40 -map 0:v -map 1:a -c:v mpeg1video -q:v 31 -g 15 -bf 2 \
    -c:a mp2 -b:a 64k -ac 1 -shortest -f mpeg "$out/mpeg1_320x240_2997.mpg"

# MPEG-2 program stream with sound, 720 x 576 at 25 frames per second.
ff 720x576 25 15 -map 0:v -map 1:a -c:v mpeg2video -q:v 31 -g 12 -bf 2 \
    -c:a mp2 -b:a 64k -ac 1 -shortest -f vob "$out/mpeg2_720x576_25.mpg"

# A video CD track as its file system shows it, film rate 23.976 (rate code 1).
ff 352x240 24000/1001 40 -map 0:v -map 1:a -c:v mpeg1video -q:v 31 -g 12 -bf 2 \
    -c:a mp2 -b:a 64k -ac 1 -shortest -f vcd "$out/vcd_352x240_23976.dat"
