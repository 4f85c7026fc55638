#!/bin/sh
# Makes the small MP4, QuickTime, 3GP, Matroska and WebM fixtures of
# tests/fixtures from three muxers (ffmpeg, mkvmerge and GStreamer), so that
# the container readers meet films as common tools write them: constant and
# variable frame rates, 23.976 to 59.94 frames per second, 10-bit video,
# fragmented and moov-at-end MP4, Matroska without a Duration, films with
# only sound and films without it.
set -eu

"$(dirname "$0")/setup.sh" ffmpeg mkvtoolnix gstreamer1.0-tools gstreamer1.0-plugins-good \
    gstreamer1.0-plugins-ugly python3
out="${1:-$(dirname "$0")/../tests/fixtures}"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Test pictures and a tone: ff SIZE RATE SECONDS [ffmpeg options and output].
ff() {
    size=$1 rate=$2 seconds=$3
    shift 3
    ffmpeg -hide_banner -loglevel error -y -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
        -f lavfi -i "testsrc=size=$size:rate=$rate" \
        -f lavfi -i sine=frequency=440:sample_rate=44100 \
        -t "$seconds" -map_metadata -1 "$@"
}
x264="-c:v libx264 -preset ultrafast -crf 40 -pix_fmt yuv420p"

# ffmpeg: MP4 with its movie box at the end (ffmpeg's default) and at the start.
ff 160x120 25 2 -map 0:v -map 1:a $x264 -c:a aac -b:a 24k -ac 1 "$out/h264_aac_25.mp4"
ff 128x96 30000/1001 2 -map 0:v -map 1:a $x264 -c:a aac -b:a 24k -ac 1 -movflags +faststart \
    "$out/h264_aac_2997_faststart.m4v"
# 10-bit HEVC without sound, 50 frames per second.
ff 128x96 50 1 -map 0:v -c:v libx265 -preset ultrafast -crf 40 -pix_fmt yuv420p10le -tag:v hvc1 \
    -x265-params log-level=none "$out/hevc10_50_nosound.mp4"
# Fragmented, the movie box empty, 59.94 frames per second.
ff 96x64 60000/1001 2 -map 0:v -map 1:a $x264 -g 30 -c:a aac -b:a 24k -ac 1 \
    -movflags frag_keyframe+empty_moov+default_base_moof "$out/h264_fragmented_5994.mp4"
# Variable frame rate: the pictures of 10, then 30 frames per second.
ff 96x64 30 2 -map 0:v $x264 -vf "select='lt(t,1)*not(mod(n,3))+gte(t,1)'" -fps_mode vfr \
    "$out/h264_vfr.mp4"
# QuickTime with Motion JPEG and PCM, 23.976 frames per second.
ff 64x48 24000/1001 2 -map 0:v -map 1:a -c:v mjpeg -q:v 31 -c:a pcm_s16le -ac 1 -ar 8000 "$out/mjpeg_pcm_23976.mov"
# 3GP with MPEG-4 Visual and AAC.
ff 176x144 15 2 -map 0:v -map 1:a -c:v mpeg4 -q:v 31 -c:a aac -b:a 24k -ac 1 -ar 22050 "$out/mpeg4_aac_15.3gp"
# Sound only.
ff 64x48 25 2 -map 1:a -c:a aac -b:a 24k -ac 1 "$out/aac_only.m4a"
# WebM: VP9 and Opus at 29.97 (10-bit), AV1 without sound.
ff 96x64 30000/1001 2 -map 0:v -map 1:a -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 63 -b:v 0 \
    -pix_fmt yuv420p10le -c:a libopus -b:a 16k -ac 1 -ar 48000 "$out/vp9_10bit_opus_2997.webm"
ff 64x48 25 1 -map 0:v -c:v libsvtav1 -preset 12 -crf 63 -svtav1-params verbosity=0 "$out/av1_25_nosound.webm" 2>/dev/null ||
    ff 64x48 25 1 -map 0:v -c:v libaom-av1 -cpu-used 8 -crf 63 "$out/av1_25_nosound.webm"
# Matroska: written to a pipe (no Duration, sizes unknown), and sound only.
ff 96x64 25 2 -map 0:v -map 1:a $x264 -c:a ac3 -b:a 64k -ac 1 -f matroska - > "$out/h264_ac3_piped.mkv"
ff 64x48 25 2 -map 1:a -c:a flac -ac 1 -ar 8000 "$out/flac_only.mka"
ff 96x64 25 2 -map 0:v -map 1:a -c:v libtheora -q:v 0 -c:a libvorbis -q:a 0 -ac 1 "$out/theora_vorbis_25.mkv"

# mkvmerge: an H.264 and MP3 film re-muxed, and a variable frame rate given
# by a timestamp file (no default frame duration).
ff 128x96 24000/1001 2 -map 0:v -map 1:a $x264 -c:a libmp3lame -b:a 32k -ac 1 "$work/source.mp4"
mkvmerge --quiet --no-date -o "$out/h264_mp3_mkvmerge.mkv" "$work/source.mp4"
ff 96x64 25 2 -map 0:v $x264 -f h264 "$work/vfr.h264"
awk 'BEGIN { print "# timestamp format v2"; t = 0; for (i = 0; i < 50; i++) { print t; t += (i < 25 ? 40 : 20) } }' \
    > "$work/vfr.txt"
mkvmerge --quiet --no-date -o "$out/h264_vfr_mkvmerge.mkv" --timestamps "0:$work/vfr.txt" "$work/vfr.h264"

# A Video for Windows track (its FourCC in its BITMAPINFOHEADER), re-muxed
# from an AVI.
ff 64x48 25 1 -map 0:v -map 1:a -c:v mpeg4 -q:v 31 -c:a libmp3lame -b:a 32k -ac 1 -f avi "$work/vfw.avi"
mkvmerge --quiet --no-date -o "$out/vfw_fourcc_mkvmerge.mkv" "$work/vfw.avi"

# Variable frame rate without a default frame duration: the rate is the
# average over the film's blocks.
mkvmerge --quiet --no-date -o "$out/h264_vfr_no_default_duration.mkv" "$out/h264_vfr.mp4"
mkvpropedit --quiet "$out/h264_vfr_no_default_duration.mkv" --edit track:v1 --delete default-duration

# GStreamer: MP4 from its own muxer, and a Matroska stream for live use.
gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,width=96,height=64,framerate=25/1 ! \
    x264enc speed-preset=ultrafast ! h264parse ! mp4mux ! filesink location="$out/h264_gstreamer_25.mp4"
gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,width=96,height=64,framerate=25/1 ! vp8enc deadline=1 ! \
    matroskamux streamable=true ! filesink location="$out/vp8_gstreamer_live.mkv"

# An older QuickTime movie: no file type box, the media data first (bytes 4
# to 7 are "mdat"). Made from an ffmpeg movie by taking out its first boxes
# and moving the chunk offsets back by as much.
ff 64x48 25 1 -map 0:v -c:v mjpeg -q:v 31 -f mov "$work/old.mov"
python3 - "$work/old.mov" "$out/mjpeg_no_ftyp_25.mov" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = 0
while data[at + 4:at + 8] != b"mdat":
    at += struct.unpack(">I", data[at:at + 4])[0]
data = data[at:]
def fix(pos, end):
    while pos + 8 <= end:
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind in (b"moov", b"trak", b"mdia", b"minf", b"stbl"):
            fix(pos + 8, pos + size)
        elif kind == b"stco":
            count = struct.unpack(">I", data[pos + 12:pos + 16])[0]
            for i in range(count):
                p = pos + 16 + 4 * i
                data[p:p + 4] = struct.pack(">I", struct.unpack(">I", data[p:p + 4])[0] - at)
        pos += size
fix(0, len(data))
open(sys.argv[2], "wb").write(data)
PY
