// The ASF header object and the objects within it, each walked by its size
// and bounded by its parent.
#include "inspect/asf_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <string>

namespace {

using Guid = std::array<std::uint8_t, 16>;

// A GUID as it is stored: the first three fields little-endian.
constexpr Guid guid(std::uint32_t a, std::uint16_t b, std::uint16_t c, std::uint64_t d)
{
    Guid g{};
    for (int i = 0; i < 4; ++i)
        g[std::size_t(i)] = std::uint8_t(a >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        g[std::size_t(4 + i)] = std::uint8_t(b >> (8 * i));
        g[std::size_t(6 + i)] = std::uint8_t(c >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        g[std::size_t(8 + i)] = std::uint8_t(d >> (8 * (7 - i)));
    return g;
}

constexpr Guid kHeader = guid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6Cull);
constexpr Guid kFileProperties = guid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365ull);
constexpr Guid kStreamProperties = guid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365ull);
constexpr Guid kHeaderExtension = guid(0x5FBF03B5, 0xA92E, 0x11CF, 0x8EE300C00C205365ull);
constexpr Guid kExtendedStreamProperties = guid(0x14E6A5CB, 0xC672, 0x4332, 0x8399A96952065B5Aull);
constexpr Guid kData = guid(0x75B22636, 0x668E, 0x11CF, 0xA6D900AA0062CE6Cull);
constexpr Guid kAudioMedia = guid(0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD00805F5C442Bull);
constexpr Guid kVideoMedia = guid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD00805F5C442Bull);

constexpr std::size_t kObjectHeader = 24;
constexpr int kMaxObjects = 256;
constexpr std::size_t kDataObjectHeader = 50;
constexpr std::size_t kMaxPackets = 512;
constexpr std::size_t kFramesForRate = 64;

bool is(const std::uint8_t* p, const Guid& g) { return std::memcmp(p, g.data(), 16) == 0; }

std::uint64_t le(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Calls fn(guid, body, bodySize) for each object in [from, to) of b; an
// object of size below its header or past the end ends the walk (the part
// that is there is still given, so a cut header yields what it holds).
template <typename Fn>
void forEachObject(std::span<const std::uint8_t> b, std::size_t from, std::size_t to, Fn&& fn)
{
    to = std::min(to, b.size());
    std::size_t at = from;
    for (int n = 0; n < kMaxObjects && at + kObjectHeader <= to; ++n) {
        const std::uint64_t size = le(b.data() + at + 16, 8);
        if (size < kObjectHeader)
            return;
        const std::size_t available = to - at;
        const std::size_t used = size < available ? static_cast<std::size_t>(size) : available;
        fn(b.data() + at, b.data() + at + kObjectHeader, used - kObjectHeader);
        if (size > available)
            return;
        at += static_cast<std::size_t>(size);
    }
}

// A field of a data packet whose width is given by two bits of a flags
// byte: none, a byte, a word or a double word.
class PacketCursor {
public:
    PacketCursor(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    std::uint32_t field(int lengthType)
    {
        static constexpr int kWidth[4] = {0, 1, 2, 4};
        return take(kWidth[lengthType & 3]);
    }
    std::uint32_t take(int bytes)
    {
        if (at_ + std::size_t(bytes) > n_) {
            bad_ = true;
            return 0;
        }
        const auto v = static_cast<std::uint32_t>(le(p_ + at_, bytes));
        at_ += std::size_t(bytes);
        return v;
    }
    // Compared with what is left, so that a length near the size type's
    // range (a 32-bit build's) cannot wrap the cursor back.
    void skip(std::size_t bytes)
    {
        if (bytes > n_ - at_) {
            bad_ = true;
            at_ = n_;
        } else {
            at_ += bytes;
        }
    }
    std::size_t left() const { return n_ - at_; }
    bool bad() const { return bad_; }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
    bool bad_ = false;
};

// The presentation times (milliseconds) of the media objects of `stream`
// that begin in one data packet.
void packetTimes(const std::uint8_t* p, std::size_t n, int stream, std::vector<std::uint32_t>& times)
{
    PacketCursor c(p, n);
    std::uint32_t flags = c.take(1);
    if (flags & 0x80) { // error correction data
        if (flags & 0x60)
            return;
        c.skip(flags & 0x0f);
        flags = c.take(1);
    }
    const std::uint32_t property = c.take(1);
    c.field(static_cast<int>(flags >> 5)); // packet length
    c.field(static_cast<int>(flags >> 1)); // sequence
    const std::uint32_t padding = c.field(static_cast<int>(flags >> 3));
    c.skip(6); // send time, duration
    const int replicatedType = static_cast<int>(property);
    const int offsetType = static_cast<int>(property >> 2);
    const int objectType = static_cast<int>(property >> 4);
    const bool multiple = flags & 1;
    std::uint32_t payloads = 1;
    int payloadLengthType = 0;
    if (multiple) {
        const std::uint32_t pf = c.take(1);
        payloads = pf & 0x3f;
        payloadLengthType = static_cast<int>(pf >> 6);
    }
    for (std::uint32_t k = 0; k < payloads && !c.bad(); ++k) {
        const int number = static_cast<int>(c.take(1) & 0x7f);
        c.field(objectType);
        const std::uint32_t offset = c.field(offsetType);
        const std::uint32_t replicated = c.field(replicatedType);
        std::uint32_t time = 0;
        bool timed = false;
        if (replicated >= 8) {
            c.take(4); // media object size
            time = c.take(4);
            c.skip(replicated - 8);
            timed = offset == 0;
        } else if (replicated == 1) { // compressed payloads: the offset field is the time
            c.skip(1);
            time = offset;
            timed = true;
        } else {
            c.skip(replicated);
        }
        std::size_t length = 0;
        if (multiple)
            length = c.field(payloadLengthType);
        else
            length = c.left() > padding ? c.left() - padding : 0;
        if (c.bad())
            return;
        if (timed && number == stream && times.size() < kFramesForRate)
            times.push_back(time);
        c.skip(length);
    }
}

// The nominal rate nearest to frames counted over a span of milliseconds:
// whole rates and their 1000/1001 forms lose to millisecond rounding.
double nominalRate(double measured)
{
    double best = measured;
    double bestError = 0.002;
    for (int k = 1; k <= 120; ++k) {
        for (const double candidate : {double(k), k * 1000.0 / 1001.0}) {
            const double error = std::abs(measured - candidate) / candidate;
            if (error < bestError) {
                bestError = error;
                best = candidate;
            }
        }
    }
    return best;
}

// The video's frame rate from the first data packets' presentation times.
double rateFromPackets(std::span<const std::uint8_t> b, std::size_t dataAt, std::size_t packetSize, int stream)
{
    if (packetSize == 0 || dataAt + kDataObjectHeader > b.size() || !is(b.data() + dataAt, kData))
        return 0.0;
    std::vector<std::uint32_t> times;
    std::size_t at = dataAt + kDataObjectHeader;
    for (std::size_t k = 0; k < kMaxPackets && at + packetSize <= b.size() && times.size() < kFramesForRate; ++k) {
        packetTimes(b.data() + at, packetSize, stream, times);
        at += packetSize;
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < 8 || times.back() == times.front())
        return 0.0;
    return nominalRate(1000.0 * double(times.size() - 1) / double(times.back() - times.front()));
}

struct Streams {
    int video = -1; // stream number of the first video stream
    std::uint64_t averageTimePerFrame[128] = {};
};

void readStream(const std::uint8_t* body, std::size_t n, HeaderFacts& f, Streams& s)
{
    if (n < 54)
        return;
    const std::size_t typeLength = le(body + 40, 4);
    const int number = body[48] & 0x7f;
    const std::uint8_t* data = body + 54;
    const std::size_t have = std::min<std::size_t>(typeLength, n - 54);
    if (is(body, kVideoMedia) && s.video < 0 && have >= 11 + 20) {
        // Encoded width and height, a flag byte, the format data size, and
        // the BITMAPINFOHEADER.
        const std::uint8_t* bih = data + 11;
        s.video = number;
        // A negative height is a picture stored top down.
        const auto width = static_cast<std::int32_t>(le(bih + 4, 4));
        const auto height = static_cast<std::int32_t>(le(bih + 8, 4));
        f.width = width > 0 ? width : 0;
        f.height = height > 0 ? height : height > INT32_MIN ? -height : 0;
        f.videoCodecId.assign(reinterpret_cast<const char*>(bih + 16), 4);
    } else if (is(body, kAudioMedia) && have >= 2) {
        if (f.audioStreams <= 0) {
            f.audioTag = static_cast<int>(le(data, 2));
            f.audioCodec = "wFormatTag " + std::to_string(f.audioTag);
            f.audioStreams = 0;
        }
        ++f.audioStreams;
    }
}

} // namespace

bool isAsf(std::span<const std::uint8_t> head)
{
    return head.size() >= 16 && is(head.data(), kHeader);
}

std::optional<HeaderFacts> readAsf(std::span<const std::uint8_t> head)
{
    if (!isAsf(head) || head.size() < 30)
        return std::nullopt;
    const std::uint64_t headerSize = le(head.data() + 16, 8);
    if (headerSize < 30)
        return std::nullopt;
    const std::size_t end = headerSize < head.size() ? static_cast<std::size_t>(headerSize) : head.size();

    HeaderFacts f;
    f.audioStreams = 0;
    Streams streams;
    bool anyStream = false;
    std::size_t packetSize = 0;
    forEachObject(head, 30, end, [&](const std::uint8_t* g, const std::uint8_t* body, std::size_t n) {
        if (is(g, kFileProperties) && n >= 72) {
            const std::uint64_t play = le(body + 40, 8); // 100-nanosecond units
            const std::uint64_t preroll = le(body + 56, 8); // milliseconds
            const bool broadcast = le(body + 64, 4) & 1;
            const std::uint64_t minPacket = le(body + 68, 4);
            if (n >= 76 && minPacket == le(body + 72, 4) && minPacket <= 65536)
                packetSize = static_cast<std::size_t>(minPacket);
            // In 100-nanosecond units, so that whole seconds stay whole.
            const std::uint64_t prerollTicks = preroll < (~std::uint64_t(0)) / 10000 ? preroll * 10000 : play;
            if (!broadcast && play != 0)
                f.seconds = play > prerollTicks ? double(play - prerollTicks) / 1e7 : 0.0;
        } else if (is(g, kStreamProperties)) {
            anyStream = true;
            readStream(body, n, f, streams);
        } else if (is(g, kHeaderExtension) && n >= 22) {
            const std::span<const std::uint8_t> inner(body + 22, n - 22);
            forEachObject(inner, 0, inner.size(), [&](const std::uint8_t* ig, const std::uint8_t* ib, std::size_t in) {
                if (is(ig, kExtendedStreamProperties) && in >= 60) {
                    const int number = ib[48] & 0x7f;
                    streams.averageTimePerFrame[number] = le(ib + 52, 8);
                }
            });
        }
    });
    if (!anyStream)
        return std::nullopt;
    if (streams.video >= 0) {
        const std::uint64_t perFrame = streams.averageTimePerFrame[streams.video];
        if (perFrame != 0)
            f.fps = 1e7 / double(perFrame);
        else if (headerSize < head.size())
            f.fps = rateFromPackets(head, static_cast<std::size_t>(headerSize), packetSize, streams.video);
    }
    return f;
}
