#!/bin/sh
# Makes the batches of films that the checker's benchmarks read: 1,000 small
# AVIs (bench/make_batch_avis.py, for bench/wine_batch_figures.py) in
# build/bench-batch/avi, and the MPEG films that bench/check_batch_bench
# reads, with Debian's ffmpeg (installed when missing): 100 PAL DVD program
# streams of four seconds each (about 3 MB: MPEG-2 video at 6 Mbit/s, MP2
# sound), cut from one encoding, in build/bench-batch/mpeg (or the given
# directory's avi and mpeg folders), never into the repository; a full
# batch already made is kept.
#   bench/make_batch_films.sh [directory]
set -eu
batch="${1:-$(dirname "$0")/../build/bench-batch}"
avis="$batch/avi"
if [ ! -d "$avis" ] || [ "$(find "$avis" -name 'film*.avi' | wc -l)" -ne 1000 ]; then
    rm -rf "$avis" "$avis.part"
    python3 "$(dirname "$0")/make_batch_avis.py" "$avis.part" 1000
    mv "$avis.part" "$avis"
fi

out="$batch/mpeg"
count=100
if [ -d "$out" ] && [ "$(find "$out" -name 'film*.mpg' | wc -l)" -eq "$count" ]; then
    exit 0
fi

"$(dirname "$0")/../tools/setup.sh" ffmpeg

# A half-made batch is made again from the start, in a folder beside it.
rm -rf "$out" "$out.part"
mkdir -p "$out.part"
# A key frame every second, so that each four-second piece starts on one.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=720x576:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t $((count * 4)) \
    -c:v mpeg2video -b:v 6M -maxrate 9M -bufsize 1835k -g 25 -bf 2 -c:a mp2 -b:a 192k \
    -f segment -segment_time 4 -segment_format vob -reset_timestamps 1 "$out.part/film%03d.mpg"
mv "$out.part" "$out"
du -sh "$out"
