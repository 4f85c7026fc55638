#pragma once
// AVI headers and MPEG streams built byte by byte for the reader tests, in
// the layout common tools write: RIFF "AVI ", LIST "hdrl" with "avih", one
// LIST "strl" (strh + strf) per stream and perhaps LIST "odml", then LIST
// "movi".
#include <cstdint>
#include <optional>
#include <string>

namespace avibuilder {

inline void le32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void le16(std::string& s, std::uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

inline std::string chunk(const std::string& id, const std::string& data)
{
    std::string s = id;
    le32(s, static_cast<std::uint32_t>(data.size()));
    return s + data;
}

inline std::string list(const std::string& type, const std::string& data)
{
    return chunk("LIST", type + data);
}

struct Avi {
    std::uint32_t microseconds = 40000;
    std::uint32_t frames = 250;
    std::uint32_t streams = 2; // as written in the main header
    std::uint32_t width = 320;
    std::uint32_t height = 240;
    std::string videoType = "vids";
    std::string videoCode = "XVID";
    // The second stream, an audio stream with this format tag; none when empty.
    std::optional<std::uint16_t> audioTag = 85;
    // Bytes of "movi" data after the header lists.
    std::size_t moviBytes = 64;
    // An OpenDML extended header (LIST "odml" with "dmlh") after the stream
    // lists, with this total frame count, behind a "JUNK" chunk of this many
    // bytes (none when 0; an odd size gets its pad byte).
    std::optional<std::uint32_t> odmlFrames;
    std::size_t junkBeforeOdml = 0;
    // Replace the size fields that the reader follows.
    std::optional<std::uint32_t> avihSize;
    std::optional<std::uint32_t> strlSize;
    std::optional<std::uint32_t> strhSize;
};

inline std::string strh(const std::string& type, const std::string& handler)
{
    std::string d = type + handler;
    while (d.size() < 56)
        d.push_back('\0');
    return chunk("strh", d);
}

inline std::string build(const Avi& a)
{
    std::string avih;
    le32(avih, a.microseconds);
    le32(avih, 0);          // max bytes per second
    le32(avih, 0);          // padding granularity
    le32(avih, 0x10);       // flags: has index
    le32(avih, a.frames);
    le32(avih, 0);          // initial frames
    le32(avih, a.streams);
    le32(avih, 0);          // suggested buffer size
    le32(avih, a.width);
    le32(avih, a.height);
    for (int i = 0; i < 4; ++i)
        le32(avih, 0);

    std::string bih; // BITMAPINFOHEADER
    le32(bih, 40);
    le32(bih, a.width);
    le32(bih, a.height);
    le16(bih, 1);
    le16(bih, 24);
    bih += a.videoCode;
    for (int i = 0; i < 5; ++i)
        le32(bih, 0);

    std::string hdrl = chunk("avih", avih) + list("strl", strh(a.videoType, a.videoCode) + chunk("strf", bih));
    if (a.audioTag) {
        std::string wfx; // WAVEFORMATEX
        le16(wfx, *a.audioTag);
        le16(wfx, 2);
        le32(wfx, 44100);
        le32(wfx, 16000);
        le16(wfx, 4);
        le16(wfx, 16);
        le16(wfx, 0);
        hdrl += list("strl", strh("auds", std::string(4, '\0')) + chunk("strf", wfx));
    }
    if (a.odmlFrames) {
        if (a.junkBeforeOdml != 0) {
            hdrl += chunk("JUNK", std::string(a.junkBeforeOdml, '\0'));
            if (a.junkBeforeOdml % 2 != 0)
                hdrl.push_back('\0');
        }
        std::string dmlh;
        le32(dmlh, *a.odmlFrames);
        dmlh.resize(248, '\0');
        hdrl += list("odml", chunk("dmlh", dmlh));
    }
    std::string riff = "AVI " + list("hdrl", hdrl) + list("movi", std::string(a.moviBytes, '\0'));
    std::string out = chunk("RIFF", riff);

    auto get = [&out](std::size_t pos) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<std::uint8_t>(out[pos + static_cast<std::size_t>(i)]);
        return v;
    };
    auto put = [&out](std::size_t pos, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[pos + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The size of the second stream's "strh" follows the first "strl" list.
    if (a.strhSize && a.audioTag)
        put(112 + get(92), *a.strhSize);
    if (a.strlSize)
        put(92, *a.strlSize);
    if (a.avihSize)
        put(28, *a.avihSize);
    return out;
}

// An MPEG video elementary stream: a sequence header of 352 x 288 at 25
// frames per second, then `pictures` picture start codes.
inline std::string mpeg(int pictures)
{
    std::string s("\x00\x00\x01\xB3\x16\x01\x20\x13\xFF\xFF\xE0\x00", 12);
    for (int i = 0; i < pictures; ++i)
        s += std::string("\x00\x00\x01\x00\x00\x0F\xFF\xF8", 8);
    s += std::string(64, '\x55');
    return s;
}

} // namespace avibuilder
