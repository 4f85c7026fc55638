#include "inspect/container_codes.h"

namespace {

constexpr std::uint32_t fourcc(const char (&s)[5])
{
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

TsStreamKind video(TsStreamKind::Video v, std::string code) { return {v, std::move(code), {}}; }
TsStreamKind audio(std::string key) { return {TsStreamKind::Video::None, {}, std::move(key)}; }

} // namespace

TsStreamKind classifyTsStream(int streamType, const TsDescriptors& d, std::uint32_t programRegistration)
{
    using V = TsStreamKind::Video;
    const bool bluRay = programRegistration == fourcc("HDMV");
    switch (streamType) {
    case 0x01: return video(V::Mpeg12, "MPG1");
    case 0x02: return video(V::Mpeg12, "MPG2");
    case 0x10: return video(V::Other, "MP4V");
    case 0x1b: return video(V::H264, "H264");
    case 0x24: return video(V::Hevc, "HEVC");
    case 0xea: return video(V::Other, "WVC1");
    case 0x03: case 0x04: return audio("mpeg");
    case 0x0f: case 0x11: return audio("aac");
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
        case fourcc("VC-1"): return video(V::Other, "WVC1");
        case fourcc("AC-3"): return audio("ac3");
        case fourcc("EAC3"): return audio("eac3");
        case fourcc("DTS1"): case fourcc("DTS2"): case fourcc("DTS3"): return audio("dts");
        case fourcc("Opus"): return audio("opus");
        case fourcc("BSSD"): return audio("lpcm");
        default: break;
        }
        // DVB's AC-3, E-AC-3, DTS and AAC descriptors.
        if (d.tags.test(0x6a)) return audio("ac3");
        if (d.tags.test(0x7a)) return audio("eac3");
        if (d.tags.test(0x7b)) return audio("dts");
        if (d.tags.test(0x7c)) return audio("aac");
    }
    return {};
}

std::string flvVideoFourcc(int codecId)
{
    switch (codecId) {
    case 2: return "FLV1"; // Sorenson H.263
    case 3: return "FSV1"; // Screen video
    case 4: return "VP6F";
    case 5: return "VP6A";
    case 6: return "FSV2";
    case 7: return "H264";
    case 12: return "HEVC";
    default: return {};
    }
}

std::string flvExtendedFourcc(const std::string& code)
{
    if (code == "avc1") return "H264";
    if (code == "hvc1") return "HEVC";
    if (code == "av01") return "AV01";
    if (code == "vp09") return "VP90";
    if (code == "vp08") return "VP80";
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
    default: return "unknown";
    }
}

std::string waveFormatCodec(std::uint16_t tag)
{
    switch (tag) {
    case 0x0001: return "pcm";
    case 0x0002: case 0x0011: return "adpcm";
    case 0x0050: return "mpeg";
    case 0x0055: return "mp3";
    case 0x0160: return "wma1";
    case 0x0161: return "wma2";
    case 0x0162: return "wmapro";
    case 0x0163: return "wmalossless";
    case 0x000a: return "wmavoice";
    case 0x00ff: case 0x1600: case 0x1601: case 0x706d: return "aac";
    case 0x2000: return "ac3";
    case 0x2001: return "dts";
    default: return "tag:" + std::to_string(tag);
    }
}
