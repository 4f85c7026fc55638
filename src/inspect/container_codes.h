#pragma once
// What the codec fields of transport streams, Flash video and Windows
// Media say, as the codec identifiers that codec_ids.h maps to a FourCC and
// audio_names.h names.
#include <bitset>
#include <cstdint>
#include <string>

struct TsDescriptors {
    std::uint32_t registration = 0; // format_identifier of a registration descriptor
    std::bitset<256> tags;          // the other descriptor tags present
};

struct TsStreamKind {
    enum class Video { None, Mpeg12, H264, Hevc, Other };
    Video video = Video::None;
    std::string codecId; // for a video stream: "mpegts/0x1b", "mpegts/AV01"
    std::string audio;   // audio codec identifier for an audio stream, else empty
};

// A PMT stream by its stream type, its descriptors and the program's
// registration (Blu-ray's "HDMV" gives the types from 80 on their meaning).
TsStreamKind classifyTsStream(int streamType, const TsDescriptors& descriptors, std::uint32_t programRegistration);

// A Flash audio tag's sound format (the high four bits).
std::string flvAudioCodec(int soundFormat);
