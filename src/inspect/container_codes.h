#pragma once
// The codec identifiers of transport streams, Windows Media, Flash video
// and Ogg, mapped to the FourCC that names a video codec in the catalogue
// and to the audio codec keys of the audio names.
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
    std::string fourcc; // for a video stream
    std::string audio;  // audio codec key for an audio stream, else empty
};

// A PMT stream by its stream type, its descriptors and the program's
// registration (Blu-ray's "HDMV" gives the types from 80 on their meaning).
TsStreamKind classifyTsStream(int streamType, const TsDescriptors& descriptors, std::uint32_t programRegistration);

// A Flash video tag's codec ID (the low four bits of its first byte), or
// the FourCC of an extended header.
std::string flvVideoFourcc(int codecId);
std::string flvExtendedFourcc(const std::string& fourcc);
// A Flash audio tag's sound format (the high four bits).
std::string flvAudioCodec(int soundFormat);

// An ASF or AVI audio stream's WAVEFORMATEX format tag.
std::string waveFormatCodec(std::uint16_t formatTag);
