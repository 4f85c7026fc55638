// Program stream packets: pack headers and PES packets by their start
// codes, each PES skipped by its length so that its payload is not taken
// for start codes.
#include "inspect/program_stream_audio.h"

#include <algorithm>
#include <bitset>

namespace {

constexpr std::size_t kFramesLooked = 4096;

} // namespace

std::string mpegAudioKey(std::span<const std::uint8_t> b)
{
    const std::size_t n = std::min(b.size(), kFramesLooked);
    for (std::size_t i = 0; i + 4 <= n; ++i) {
        if (b[i] != 0xff || (b[i + 1] & 0xe0) != 0xe0)
            continue;
        const int version = b[i + 1] >> 3 & 3;
        const int layer = b[i + 1] >> 1 & 3;
        const int bitrate = b[i + 2] >> 4;
        const int rate = b[i + 2] >> 2 & 3;
        if (version == 1 || layer == 0 || bitrate == 15 || rate == 3)
            continue;
        return layer == 3 ? "mp1" : layer == 2 ? "mp2" : "mp3";
    }
    return "mpeg";
}

std::optional<ProgramStreamAudio> findProgramStreamAudio(std::span<const std::uint8_t> b)
{
    ProgramStreamAudio out;
    bool pack = false;
    std::bitset<256> seen; // stream ids, and 0x80-0xAF for private stream 1's substreams
    std::size_t i = 0;
    while (i + 6 <= b.size()) {
        if (b[i] != 0 || b[i + 1] != 0 || b[i + 2] != 1) {
            ++i;
            continue;
        }
        const int id = b[i + 3];
        if (id == 0xba) {
            pack = true;
            i += 4;
            continue;
        }
        if (id < 0xbb) { // video start codes and the end code
            i += 4;
            continue;
        }
        const std::size_t length = std::size_t(b[i + 4]) << 8 | b[i + 5];
        const std::size_t payload = i + 6;
        const std::size_t end = payload + length;
        // The PES header: MPEG-2's begins with the bits 10; MPEG-1's with
        // stuffing, an optional buffer size and its time stamps.
        std::size_t data = payload;
        if (data < b.size() && (b[data] & 0xc0) == 0x80) {
            data = data + 3 < b.size() ? data + 3 + b[data + 2] : b.size();
        } else {
            while (data < b.size() && b[data] == 0xff)
                ++data;
            if (data < b.size() && (b[data] & 0xc0) == 0x40)
                data += 2;
            if (data < b.size())
                data += (b[data] & 0xf0) == 0x30 ? 10 : (b[data] & 0xf0) == 0x20 ? 5 : 1;
        }
        std::string key;
        int stream = -1;
        if (id >= 0xc0 && id <= 0xdf) {
            stream = id;
            if (!seen.test(std::size_t(id)) && data < std::min(end, b.size()))
                key = mpegAudioKey(b.subspan(data, std::min(end, b.size()) - data));
            else
                key = "mpeg";
        } else if (id == 0xbd && data < b.size()) { // private stream 1: DVD's substreams
            const int sub = b[data];
            if (sub >= 0x80 && sub <= 0x87)
                key = "ac3";
            else if (sub >= 0x88 && sub <= 0x8f)
                key = "dts";
            else if (sub >= 0xa0 && sub <= 0xa7)
                key = "lpcm";
            if (!key.empty())
                stream = sub;
        }
        if (stream >= 0 && !seen.test(std::size_t(stream))) {
            seen.set(std::size_t(stream));
            if (++out.streams == 1)
                out.codecId = key;
        }
        i = end;
    }
    if (!pack)
        return std::nullopt;
    return out;
}
