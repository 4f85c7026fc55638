// Ogg pages checked by their CRC, the identification headers of the first
// pages, and the granule positions of the last pages.
#include "inspect/ogg_reader.h"

#include <cstring>
#include <string>
#include <vector>

#include "inspect/crc32_msb.h"

namespace {

// The fixed part of a page header; its last byte, p[26], counts the entries of the segment table
// that follows.
constexpr std::size_t kPageHeader = 27;
constexpr std::size_t kMaxStreams = 16;
// Counts turns of the loop in readOgg, also those that only look for the next page after a bad
// one, so a damaged head can't keep it busy for long.
constexpr int kMaxHeadPages = 256;

// Least significant byte first, at most 8 bytes: 39 05 gives 0x0539, 1337.
std::uint64_t le(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

std::uint32_t be(const std::uint8_t* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// `packet` points into the bytes given to pageAt, so a Page must not outlive that buffer.
struct Page {
    std::size_t size = 0; // header, segment table and body
    bool first = false;   // beginning of its stream
    std::uint64_t granule = 0;
    std::uint32_t serial = 0;
    const std::uint8_t* packet = nullptr; // the first packet that begins on the page
    std::size_t packetSize = 0;
};

// The page at b[at], when it is whole and its CRC holds.
std::optional<Page> pageAt(std::span<const std::uint8_t> b, std::size_t at)
{
    if (at + kPageHeader > b.size())
        return std::nullopt;
    const std::uint8_t* p = b.data() + at;
    if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0)
        return std::nullopt;
    const std::size_t segments = p[26];
    if (at + kPageHeader + segments > b.size())
        return std::nullopt;
    // Each table entry is a length from 0 to 255, so a body has at most 255 * 255 = 65025 bytes.
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i)
        body += p[kPageHeader + i];
    Page page;
    page.size = kPageHeader + segments + body;
    if (at + page.size > b.size())
        return std::nullopt;
    // The CRC is reckoned with its own four bytes taken as 0. Only the header is copied for that;
    // the second call carries the sum on over the table and body in place.
    std::uint8_t header[kPageHeader];
    std::memcpy(header, p, kPageHeader);
    std::memset(header + 22, 0, 4);
    std::uint32_t crc = crc32Msb(header, kPageHeader, 0);
    crc = crc32Msb(p + kPageHeader, page.size - kPageHeader, crc);
    if (crc != le(p + 22, 4))
        return std::nullopt;
    page.first = p[5] & 2;
    page.granule = le(p + 6, 8);
    page.serial = static_cast<std::uint32_t>(le(p + 14, 4));
    // The first packet: its segments up to one below 255. A page that
    // continues a packet from the one before begins with that packet's end.
    std::size_t i = 0, offset = 0;
    // With the table 255, 10, 30 on a continued page, 255 and 10 end the old packet, so offset is
    // 265 and the new packet has 30 bytes. If all entries are 255, nothing begins here and
    // packetSize stays 0.
    if (p[5] & 1) {
        while (i < segments && p[kPageHeader + i] == 255)
            offset += p[kPageHeader + i++];
        if (i < segments)
            offset += p[kPageHeader + i++];
    }
    // 255, 255, 42 make one packet of 552 bytes. A packet that runs on to the next page counts
    // only with its part on this one.
    std::size_t length = 0;
    for (; i < segments; ++i) {
        length += p[kPageHeader + i];
        if (p[kPageHeader + i] < 255)
            break;
    }
    page.packet = p + kPageHeader + segments + offset;
    page.packetSize = std::min(length, body - std::min(offset, body));
    return page;
}

// The order matters: audio() takes Vorbis and all after it as sound, so a new video kind belongs
// before Vorbis.
enum class Kind { Unknown, Theora, Vp8, Vorbis, Opus, Flac, Speex };

struct Stream {
    std::uint32_t serial = 0;
    Kind kind = Kind::Unknown;
    std::int32_t width = 0, height = 0;
    std::uint32_t rateNum = 0, rateDen = 0; // frames per second, or samples per second over 1
    int granuleShift = 0;                   // Theora's keyframe shift
    bool countsFromOne = true;              // Theora 3.2.1 on: a granule counts frames
    std::uint64_t preSkip = 0;              // Opus
    bool video() const { return kind == Kind::Theora || kind == Kind::Vp8; }
    bool audio() const { return kind >= Kind::Vorbis; }
};

// The length is tested first, so memcmp never reads past the packet.
bool starts(const std::uint8_t* p, std::size_t n, const char* magic, std::size_t length)
{
    return n >= length && std::memcmp(p, magic, length) == 0;
}

Stream identify(const Page& page)
{
    Stream s;
    s.serial = page.serial;
    const std::uint8_t* p = page.packet;
    const std::size_t n = page.packetSize;
    // Each branch asks for as many bytes as its highest index needs; here p[41] is read, hence 42.
    if (starts(p, n, "\x80theora", 7) && n >= 42) {
        s.kind = Kind::Theora;
        s.width = static_cast<std::int32_t>(be(p + 14, 3));
        s.height = static_cast<std::int32_t>(be(p + 17, 3));
        // Without a picture size, the frame size in 16-pixel blocks is used: 20 blocks give 320.
        if (s.width == 0 || s.height == 0) {
            s.width = static_cast<std::int32_t>(be(p + 10, 2) * 16);
            s.height = static_cast<std::int32_t>(be(p + 12, 2) * 16);
        }
        s.rateNum = be(p + 22, 4);
        s.rateDen = be(p + 26, 4);
        // Five bits across two bytes: the low two of p[40], then the top three of p[41]. 0x00 and
        // 0xC0 give 6.
        s.granuleShift = (p[40] & 3) << 3 | p[41] >> 5;
        s.countsFromOne = p[7] > 3 || (p[7] == 3 && (p[8] > 2 || (p[8] == 2 && p[9] >= 1)));
    } else if (starts(p, n, "OVP80\x01", 6) && n >= 26) {
        s.kind = Kind::Vp8;
        s.width = static_cast<std::int32_t>(be(p + 8, 2));
        s.height = static_cast<std::int32_t>(be(p + 10, 2));
        s.rateNum = be(p + 18, 4);
        s.rateDen = be(p + 22, 4);
    } else if (starts(p, n, "\x01vorbis", 7) && n >= 16) {
        s.kind = Kind::Vorbis;
        s.rateNum = static_cast<std::uint32_t>(le(p + 12, 4));
    } else if (starts(p, n, "OpusHead", 8) && n >= 19) {
        s.kind = Kind::Opus;
        s.rateNum = 48000; // granules are 48 kHz whatever the input's rate
        s.preSkip = le(p + 10, 2);
    } else if (starts(p, n, "\x7f" "FLAC", 5) && n >= 30) {
        s.kind = Kind::Flac;
        // A 20-bit number, high bits first: 0A C4 4x gives 0xAC44, 44100.
        s.rateNum = std::uint32_t(p[27]) << 12 | std::uint32_t(p[28]) << 4 | p[29] >> 4;
    } else if (starts(p, n, "Speex   ", 8) && n >= 40) {
        s.kind = Kind::Speex;
        s.rateNum = static_cast<std::uint32_t>(le(p + 36, 4));
    }
    // The audio branches leave the denominator at 0, and a video header may hold 0; with 1 here,
    // later divisions by it need no test.
    if (s.rateDen == 0)
        s.rateDen = 1;
    return s;
}

const char* audioKey(Kind k)
{
    switch (k) {
    case Kind::Vorbis: return "vorbis";
    case Kind::Opus: return "opus";
    case Kind::Flac: return "flac";
    case Kind::Speex: return "speex";
    default: return "";
    }
}

// Seconds up to the end of the page with granule position g.
double granuleSeconds(const Stream& s, std::uint64_t g)
{
    // readOgg stores this -1 in `seconds` as it is.
    if (s.rateNum == 0)
        return -1.0;
    double units = 0;
    switch (s.kind) {
    case Kind::Theora: {
        // The high part is the keyframe's number, the low part the frames since it. With shift 6,
        // 6405 = 100 * 64 + 5 gives 105 frames, or 106 when granules count from 0.
        const std::uint64_t frames = (g >> s.granuleShift) + (g & ((std::uint64_t(1) << s.granuleShift) - 1));
        units = double(frames) + (s.countsFromOne ? 0 : 1);
        break;
    }
    case Kind::Vp8: units = double(g >> 32); break;
    // The test keeps the unsigned subtraction from wrapping. 48312 with a pre-skip of 312 gives
    // 48000 units, one second.
    case Kind::Opus: units = g > s.preSkip ? double(g - s.preSkip) : 0; break;
    default: units = double(g); break;
    }
    // 300 frames at 30000/1001 give 300 * 1001 / 30000 = 10.01 seconds.
    return units * s.rateDen / s.rateNum;
}

// The granule position of the last whole page of `serial` in the tail.
std::optional<std::uint64_t> lastGranule(std::span<const std::uint8_t> tail, std::uint32_t serial)
{
    // Starts at the last place where a header still fits and ends after position 0; a tail shorter
    // than a header gives no turn at all.
    for (std::size_t at = tail.size() >= kPageHeader ? tail.size() - kPageHeader + 1 : 0; at-- > 0;) {
        if (tail[at] != 'O')
            continue;
        const auto page = pageAt(tail, at);
        // A granule of all ones means that no packet ends on the page, so it tells no time and the
        // search goes on backwards.
        if (page && page->serial == serial && page->granule != ~std::uint64_t(0))
            return page->granule;
    }
    return std::nullopt;
}

} // namespace

bool isOgg(std::span<const std::uint8_t> head)
{
    return head.size() >= 5 && std::memcmp(head.data(), "OggS", 4) == 0 && head[4] == 0;
}

std::optional<HeaderFacts> readOgg(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail)
{
    if (!isOgg(head))
        return std::nullopt;
    // The first pages of the streams come first in the file, before any
    // other page; a page that fails its CRC is passed over.
    std::vector<Stream> streams;
    std::size_t at = 0;
    for (int k = 0; k < kMaxHeadPages && at + kPageHeader <= head.size(); ++k) {
        const auto page = pageAt(head, at);
        if (!page) {
            // The search begins one byte further on, so each turn moves ahead; any 'O' will do, as
            // pageAt tests the rest.
            const void* next = std::memchr(head.data() + at + 1, 'O', head.size() - at - 1);
            if (!next)
                break;
            at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - head.data());
            continue;
        }
        if (!page->first)
            break;
        // Streams beyond the limit are not identified, but their pages are still stepped over.
        if (streams.size() < kMaxStreams)
            streams.push_back(identify(*page));
        at += page->size;
    }
    // These point into `streams`, which must not grow from here on.
    const Stream* video = nullptr;
    const Stream* audio = nullptr;
    HeaderFacts f;
    f.audioStreams = 0;
    for (const Stream& s : streams) {
        if (s.video() && !video)
            video = &s;
        if (s.audio()) {
            if (!audio)
                audio = &s;
            ++f.audioStreams;
        }
    }
    // Streams of unknown kind alone count as nothing found.
    if (!video && !audio)
        return std::nullopt;
    if (audio)
        f.audioCodec = audioKey(audio->kind);
    if (video) {
        f.videoCodecId = video->kind == Kind::Theora ? "ogg/theora" : "ogg/vp8";
        f.width = video->width;
        f.height = video->height;
        if (video->rateNum != 0)
            f.fps = double(video->rateNum) / video->rateDen;
    }
    // Without video, `audio` is set, as the return above has ruled out that both are null.
    const Stream& timed = video ? *video : *audio;
    if (const auto g = lastGranule(tail, timed.serial))
        f.seconds = granuleSeconds(timed, *g);
    return f;
}
