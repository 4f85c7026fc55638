#!/bin/sh
# Makes the two-hour films the container benchmarks read, with Debian's
# ffmpeg (installed when missing): H.264 1280 x 720 at 25 frames per second
# and AAC, about 760 MB each, as an MP4 with its movie box at the end (the
# sample tables of 180,000 pictures behind 760 MB of media) and as a
# Matroska film, and as a fragmented MP4. Ten seconds are encoded and repeated, so making them takes
# a minute, not two hours.
#   bench/make_container_bench_films.sh [DIR]   (default build/container-bench-films)
set -eu
out="${1:-$(dirname "$0")/../build/container-bench-films}"
mkdir -p "$out"
"$(dirname "$0")/../tools/setup.sh" ffmpeg
[ -s "$out/two_hours.mp4" ] && [ -s "$out/two_hours.mkv" ] && [ -s "$out/two_hours_fragmented.mp4" ] && exit 0
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 10 \
    -c:v libx264 -preset veryfast -b:v 700k -maxrate 700k -bufsize 1400k -g 50 -pix_fmt yuv420p \
    -c:a aac -b:a 128k "$out/ten_seconds.mp4"
ffmpeg -hide_banner -loglevel error -y -stream_loop 719 -i "$out/ten_seconds.mp4" -c copy -f mp4 "$out/two_hours.mp4.part"
mv "$out/two_hours.mp4.part" "$out/two_hours.mp4"
ffmpeg -hide_banner -loglevel error -y -i "$out/two_hours.mp4" -c copy -f matroska "$out/two_hours.mkv.part"
mv "$out/two_hours.mkv.part" "$out/two_hours.mkv"
# Fragmented, a fragment per two-second picture group (3,600 fragments).
ffmpeg -hide_banner -loglevel error -y -i "$out/two_hours.mp4" -c copy -movflags frag_keyframe+empty_moov+default_base_moof \
    -f mp4 "$out/two_hours_fragmented.mp4.part"
mv "$out/two_hours_fragmented.mp4.part" "$out/two_hours_fragmented.mp4"
rm -f "$out/ten_seconds.mp4"
