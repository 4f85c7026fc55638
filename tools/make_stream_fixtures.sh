#!/bin/sh
# Makes the small transport-stream, Windows Media, Flash and Ogg fixtures of
# tests/fixtures with Debian's ffmpeg and GStreamer, so that the header
# readers meet files of two different muxers: 188- and 192-byte transport
# streams with H.264, HEVC and MPEG-2 (interlaced too) and one whose
# timestamps wrap, WMV with and without sound and WMA, FLV with Sorenson
# H.263 and H.264 (with and without onMetaData), Ogg with Theora, VP8,
# Vorbis and Opus. Each is a second or two of a plain picture, a few KB.
set -eu

"$(dirname "$0")/setup.sh" ffmpeg gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
    gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
out="${1:-$(dirname "$0")/../tests/fixtures}"
mkdir -p "$out"

# ffmpeg SIZE RATE SECONDS [options and output]: a plain picture with a tone.
ff() {
    size=$1 rate=$2 secs=$3
    shift 3
    ffmpeg -hide_banner -loglevel error -y -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
        -f lavfi -i "color=c=0x3366cc:size=$size:rate=$rate:duration=$secs" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$secs" \
        -map_metadata -1 "$@"
}

# gst PIPELINE...: a GStreamer pipeline that must end by itself.
gst() {
    gst-launch-1.0 -q "$@" >/dev/null
}

# Transport streams of ffmpeg.
ff 1920x1080 25 2 -map 0:v -map 1:a -c:v libx264 -preset ultrafast -crf 51 -g 25 -c:a aac -b:a 32k -ac 1 \
    -f mpegts "$out/ts_h264_1080p25_aac.ts"
ff 1280x720 50 2 -map 0:v -map 1:a -c:v libx264 -preset ultrafast -crf 51 -g 50 -c:a ac3 -b:a 64k -ac 1 \
    -f mpegts -mpegts_m2ts_mode 1 "$out/m2ts_h264_720p50_ac3.m2ts"
ff 1920x1080 30000/1001 1 -map 0:v -c:v libx265 -preset ultrafast -crf 51 -x265-params log-level=none \
    -f mpegts "$out/ts_hevc_1080p2997.ts"
ff 720x576 25 2 -map 0:v -map 1:a -c:v mpeg2video -q:v 31 -g 12 -flags +ilme+ildct -top 1 \
    -c:a mp2 -b:a 64k -ac 1 -f mpegts "$out/ts_mpeg2_576i25_mp2.ts"
# Presentation times that pass 2^33 ticks of 90 kHz (26.5 hours) halfway.
ff 320x240 25 2 -map 0:v -c:v mpeg2video -q:v 31 -g 12 -output_ts_offset 95442.7 \
    -f mpegts "$out/ts_mpeg2_wrap.ts"

# Transport streams of GStreamer: interlaced H.264 with MPEG audio, and
# 192-byte packets.
gst videotestsrc pattern=solid-color foreground-color=0xff3366cc num-buffers=50 ! video/x-raw,width=720,height=576,framerate=25/1,interlace-mode=interleaved \
    ! x264enc interlaced=true speed-preset=ultrafast quantizer=50 pass=quant key-int-max=25 ! h264parse \
    ! mpegtsmux name=m ! filesink location="$out/gst_h264_576i25_mp2.ts" \
    audiotestsrc num-buffers=94 samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=1 \
    ! avenc_mp2 bitrate=64000 ! mpegaudioparse ! m.
gst videotestsrc pattern=solid-color foreground-color=0xff3366cc num-buffers=48 ! video/x-raw,width=640,height=360,framerate=24000/1001 \
    ! x264enc speed-preset=ultrafast quantizer=50 pass=quant ! h264parse \
    ! mpegtsmux m2ts-mode=true ! filesink location="$out/gst_h264_360p23976.m2ts"

# Windows Media.
ff 320x240 25 2 -map 0:v -map 1:a -c:v wmv2 -q:v 31 -c:a wmav2 -b:a 32k -ac 1 -f asf "$out/wmv2_wma_240p25.wmv"
ff 320x240 30 2 -map 0:v -c:v wmv1 -q:v 31 -f asf "$out/wmv1_240p30.wmv"
ff 320x240 25 2 -map 1:a -c:a wmav2 -b:a 32k -ac 1 -f asf "$out/wmav2.wma"
gst videotestsrc pattern=solid-color foreground-color=0xff3366cc num-buffers=30 ! video/x-raw,width=176,height=144,framerate=15/1 \
    ! avenc_wmv2 bitrate=64000 ! asfmux name=m ! filesink location="$out/gst_wmv2_144p15_wma.asf" \
    audiotestsrc num-buffers=43 samplesperbuffer=1024 ! audio/x-raw,rate=22050,channels=1 \
    ! avenc_wmav2 bitrate=32000 ! m.

# Flash video.
ff 320x240 25 2 -map 0:v -map 1:a -c:v flv1 -q:v 31 -c:a libmp3lame -b:a 32k -ac 1 -ar 22050 \
    -f flv "$out/flv_sorenson_240p25_mp3.flv"
ff 640x360 30 2 -map 0:v -map 1:a -c:v libx264 -preset ultrafast -crf 51 -c:a aac -b:a 32k -ac 1 \
    -f flv "$out/flv_h264_360p30_aac.flv"
ff 640x360 25 2 -map 0:v -c:v libx264 -preset ultrafast -crf 51 -flvflags no_metadata \
    -f flv "$out/flv_h264_360p25_nometa.flv"
gst videotestsrc pattern=solid-color foreground-color=0xff3366cc num-buffers=40 ! video/x-raw,width=320,height=180,framerate=20/1 \
    ! x264enc speed-preset=ultrafast quantizer=50 pass=quant ! h264parse \
    ! flvmux name=m streamable=false ! filesink location="$out/gst_h264_180p20_mp3.flv" \
    audiotestsrc num-buffers=44 samplesperbuffer=1024 ! audio/x-raw,rate=22050,channels=1 \
    ! lamemp3enc bitrate=32 ! mpegaudioparse ! m.

# Ogg.
ff 320x240 25 2 -map 0:v -map 1:a -c:v libtheora -q:v 0 -c:a libvorbis -q:a 0 -ac 1 \
    -f ogg "$out/ogv_theora_240p25_vorbis.ogv"
ff 320x180 30 2 -map 0:v -c:v libvpx -b:v 50k -f ogg "$out/ogv_vp8_180p30.ogv"
ff 320x240 25 3 -map 1:a -c:a libvorbis -q:a 0 -ac 1 -f ogg "$out/vorbis.ogg"
ff 320x240 25 2 -map 1:a -c:a libopus -b:a 16k -ac 1 -f ogg "$out/opus.opus"
gst videotestsrc pattern=solid-color foreground-color=0xff3366cc num-buffers=30 ! video/x-raw,width=176,height=144,framerate=15/1 \
    ! theoraenc quality=0 ! oggmux name=m ! filesink location="$out/gst_theora_144p15_vorbis.ogv" \
    audiotestsrc num-buffers=43 samplesperbuffer=1024 ! audio/x-raw,rate=22050,channels=1 \
    ! audioconvert ! vorbisenc quality=0 ! m.
