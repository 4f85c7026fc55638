/*
 * Turns numeric stream and sound codes into the identifier strings by which codecs are looked up.
 * For a transport stream the stream type decides first; only the private type 0x06 goes on to the
 * registration and then to the descriptor tags. A result carries either a video kind with its
 * codecId or an audio key, and a default-constructed one means the stream was classified as
 * neither.
 */
#include "inspect/container_codes.h"

namespace {

// Packs four characters big-endian, so "AC-3" is 0x41432D33; the array of five counts the closing
// zero, and constexpr lets the result serve as a case label.
constexpr std::uint32_t fourcc(const char (&s)[5])
{
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

TsStreamKind video(TsStreamKind::Video v, std::string code) { return {v, "mpegts/" + code, {}}; }
TsStreamKind audio(std::string key) { return {TsStreamKind::Video::None, {}, std::move(key)}; }

} // namespace

TsStreamKind classifyTsStream(int streamType, const TsDescriptors& d, std::uint32_t programRegistration)
{
    using V = TsStreamKind::Video;
    const bool bluRay = programRegistration == fourcc("HDMV");
    switch (streamType) {
    case 0x01: return video(V::Mpeg12, "0x01");
    case 0x02: return video(V::Mpeg12, "0x02");
    case 0x10: return video(V::Other, "0x10");
    case 0x1b: return video(V::H264, "0x1b");
    case 0x24: return video(V::Hevc, "0x24");
    case 0xea: return video(V::Other, "0xea");
    case 0x03: case 0x04: return audio("mpeg");
    case 0x0f: case 0x11: return audio("aac");
    // 0x80 counts as LPCM only under the HDMV registration; elsewhere the stream stays
    // unclassified.
    case 0x80: return bluRay ? audio("lpcm") : TsStreamKind{};
    case 0x81: case 0xa1: return audio("ac3");
    case 0x82: case 0x85: case 0x86: case 0x8a: case 0xa2: return audio("dts");
    case 0x83: return audio("truehd");
    case 0x84: case 0x87: return audio("eac3");
    default: break;
    }
    if (streamType == 0x06) {
        switch (d.registration) {
        case fourcc("AV01"): return video(V::Other, "AV01");
        case fourcc("VC-1"): return video(V::Other, "VC-1");
        case fourcc("AC-3"): return audio("ac3");
        case fourcc("EAC3"): return audio("eac3");
        case fourcc("DTS1"): case fourcc("DTS2"): case fourcc("DTS3"): return audio("dts");
        case fourcc("Opus"): return audio("opus");
        case fourcc("BSSD"): return audio("lpcm");
        default: break;
        }
        // DVB's AC-3, E-AC-3, DTS and AAC descriptors.
        if (d.tags.test(0x6a)) return audio("ac3");
        // The tags are tried in order, so a stream with both 0x6a and 0x7a is AC-3.
        if (d.tags.test(0x7a)) return audio("eac3");
        if (d.tags.test(0x7b)) return audio("dts");
        if (d.tags.test(0x7c)) return audio("aac");
    }
    return {};
}

std::string flvAudioCodec(int soundFormat)
{
    switch (soundFormat) {
    case 0: case 3: return "pcm";
    case 1: return "adpcm";
    case 2: case 14: return "mp3";
    case 4: case 5: case 6: return "nellymoser";
    case 7: case 8: return "g711";
    case 10: return "aac";
    case 11: return "speex";
    // An unlisted format keeps its number: 9 becomes "flv/9".
    default: return "flv/" + std::to_string(soundFormat);
    }
}
