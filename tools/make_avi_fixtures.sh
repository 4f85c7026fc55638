#!/bin/sh
# Makes the small AVI fixtures of tests/fixtures with Debian's ffmpeg: two
# frames of 64x48 each, so that the AVI header reader meets files written
# by a common tool.
set -eu

out="${1:-$(dirname "$0")/../tests/fixtures}"
mkdir -p "$out"

ff() {
    ffmpeg -hide_banner -loglevel error -y -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
        -f lavfi -i testsrc=size=64x48:rate=25 \
        -f lavfi -i sine=frequency=440:sample_rate=8000 \
        -frames:v 2 -t 0.08 -map_metadata -1 "$@"
}

# MPEG-4 with the code XVID, and MP3 sound (format tag 85).
if ffmpeg -hide_banner -encoders 2>/dev/null | grep -q libmp3lame; then
    mp3=libmp3lame
else
    mp3=libshine
fi
ff -map 0:v -map 1:a -c:v mpeg4 -vtag XVID -q:v 10 -c:a "$mp3" -ar 8000 -ac 1 -b:a 8k "$out/xvid_mp3.avi"

# Motion JPEG with PCM sound (format tag 1).
ff -map 0:v -map 1:a -c:v mjpeg -q:v 20 -c:a pcm_s16le -ac 1 "$out/mjpeg_pcm.avi"

# Huffyuv, no sound.
ff -map 0:v -c:v huffyuv -an "$out/huffyuv.avi"

# Uncompressed, no sound.
ff -map 0:v -c:v rawvideo -pix_fmt bgr24 -an "$out/rawvideo.avi"
