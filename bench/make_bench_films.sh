#!/bin/sh
# Makes the films the MPEG scan benchmarks read, with Debian's ffmpeg
# (installed when missing): a DVD program stream of about 520 MB, a noisy
# high-rate DVD stream, an MPEG-1 system stream and an H.264 film in MP4.
# They are large, so they go to build/bench-films (or the given directory),
# never into the repository. Films already made are kept.
#   bench/make_bench_films.sh [directory]
set -eu
out="${1:-$(dirname "$0")/../build/bench-films}"
mkdir -p "$out"

"$(dirname "$0")/../tools/setup.sh" ffmpeg

make() {
    name=$1
    shift
    [ -s "$out/$name" ] && return 0
    ffmpeg -hide_banner -loglevel fatal -y "$@" "$out/$name.part"
    mv "$out/$name.part" "$out/$name"
}

# PAL DVD: 720 x 576 at 25 frames per second, 8 Mbit/s, MPEG-2 with sound,
# 560 seconds.
make dvd.vob -f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -t 560 -target pal-dvd -b:v 8M -maxrate 9M -bufsize 1835k -f vob

# The same format with noise at a high rate: dense coded data, many 0x01 bytes.
make noisy.vob -f lavfi -i "testsrc2=size=720x576:rate=25,noise=alls=60:allf=t+u" \
    -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -t 60 -c:v mpeg2video -q:v 3 -g 15 -bf 2 -c:a mp2 -b:a 192k -f vob

# MPEG-1 system stream, 352 x 288 at 25 frames per second, with noise.
make mpeg1.mpg -f lavfi -i "testsrc2=size=352x288:rate=25,noise=alls=40:allf=t" \
    -f lavfi -i sine=frequency=440:sample_rate=44100 \
    -t 600 -c:v mpeg1video -b:v 3M -maxrate 3M -bufsize 2M -c:a mp2 -b:a 192k -f mpeg

# H.264 in MP4: no MPEG-2 sequence header, so it is scanned to its end.
make h264.mp4 -f lavfi -i "testsrc2=size=1280x720:rate=25,noise=alls=20:allf=t" \
    -t 240 -c:v libx264 -preset ultrafast -b:v 8M -pix_fmt yuv420p -f mp4

ls -l "$out"
