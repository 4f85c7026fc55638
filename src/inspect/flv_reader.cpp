// FLV tags walked forwards from the head and backwards from the end by the
// sizes they give, and the AMF0 values of the onMetaData script tag.
#include "inspect/flv_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "inspect/bit_reader.h"
#include "inspect/container_codes.h"
#include "inspect/h26x_sps.h"

namespace {

// Gathers picture size, frame rate, running time and codec names from the two ends of an FLV file
// held in memory. readFlv steps over the tags of the head and collects what they tell in one Walk:
// video tags go to videoTag, script tags to Amf, and the first audio tag with a body names the
// sound. The metadata's numbers are applied after the loop, so they win over those of a decoder
// configuration. The tail is used only when the metadata gave no duration, and by then the frame
// rate must be settled, since the last frame's length depends on it.
constexpr int kMaxTags = 4096;
constexpr int kMaxTailTags = 64;
// Objects and arrays recurse through value(), so this bound keeps deep nesting from using up the
// stack.
constexpr int kMaxAmfDepth = 8;
// Type (1 byte), data size (3), timestamp (3 + 1) and stream ID (3).
constexpr std::size_t kTagHeader = 11;

// Big-endian number of at most four bytes; the caller must have checked that they are there. The
// bytes 00 01 02 give 258.
std::uint32_t be(const std::uint8_t* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// A value of 0 means "not given". `any` is set once one of the four numbers has been accepted.
struct Metadata {
    double width = 0, height = 0, framerate = 0, duration = 0;
    bool any = false;
};

// AMF0 values, read only to find the numbers of onMetaData.
class Amf {
public:
    Amf(const std::uint8_t* p, std::size_t n, Metadata& m) : p_(p), n_(n), m_(m) {}

    // The script tag: the name "onMetaData", then its values.
    void read()
    {
        // Marker 2 is an AMF0 string; the name's own marker has to be read here because text()
        // expects only the characters.
        if (take(1) != 2)
            return;
        const std::string name = text(take(2));
        if (name != "onMetaData" || bad_)
            return;
        // Depth 0 marks the outermost value, whose direct properties are the only ones that keep
        // their names.
        value(0, {});
    }

private:
    std::uint32_t take(int bytes)
    {
        // Running short sets bad_ and moves to the end, so later reads fail too and the loops that
        // test bad_ stop. The 0 returned is also the marker of a number, which is why value()
        // tests bad_ before storing one.
        if (at_ + std::size_t(bytes) > n_) {
            bad_ = true;
            at_ = n_;
            return 0;
        }
        const std::uint32_t v = be(p_ + at_, bytes);
        at_ += std::size_t(bytes);
        return v;
    }
    std::string text(std::size_t length)
    {
        if (length > n_ - at_) { // a long string's length may wrap a 32-bit sum
            bad_ = true;
            at_ = n_;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + at_), length);
        at_ += length;
        return s;
    }
    double number()
    {
        // The high half is read in a statement of its own because the order matters. The eight
        // bytes 40 74 00 00 00 00 00 00 become 320.0.
        const std::uint64_t hi = take(4);
        const std::uint64_t bits = hi << 32 | take(4);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Named values up to the end marker (00 00 09), each read by value().
    void properties(int depth, bool topLevel)
    {
        while (!bad_) {
            const std::string key = text(take(2));
            // An empty name ends the list only when the byte 9 follows it; otherwise it is read as
            // a value without a name.
            if (key.empty() && at_ < n_ && p_[at_] == 9) {
                ++at_;
                return;
            }
            // Names inside nested objects are dropped, so a "width" down there is not taken for
            // the film's.
            value(depth + 1, topLevel ? key : std::string());
        }
    }
    void value(int depth, const std::string& key)
    {
        if (depth > kMaxAmfDepth) {
            bad_ = true;
            return;
        }
        switch (take(1)) {
        case 0: { // number
            const double d = number();
            // A number cut short or out of range leaves its field at 0, and `any` untouched.
            if (bad_ || !std::isfinite(d) || d <= 0 || d > 1e9)
                return;
            if (key == "width") m_.width = d;
            else if (key == "height") m_.height = d;
            else if (key == "framerate") m_.framerate = d;
            else if (key == "duration") m_.duration = d;
            else return;
            m_.any = true;
            return;
        }
        case 1: take(1); return;               // boolean
        case 2: text(take(2)); return;         // string
        case 3: properties(depth, depth == 0); return; // object
        case 5: case 6: return;                // null, undefined
        case 7: take(2); return;               // reference
        // The count is passed over and not relied on: the entries end at the same marker as an
        // object's.
        case 8: take(4); properties(depth, depth == 0); return; // ECMA array
        case 10: {                             // strict array
            const std::uint32_t count = take(4);
            // The count may be as large as 32 bits allow, but each element takes at least its
            // marker byte or sets bad_, so the data's size bounds the loop.
            for (std::uint32_t i = 0; i < count && !bad_; ++i)
                value(depth + 1, {});
            return;
        }
        case 11: take(4); take(4); take(2); return; // date
        case 12: text(take(4)); return;        // long string
        // The length of an unknown type can't be told, so reading stops here; numbers already
        // stored are kept.
        default: bad_ = true; return;
        }
    }

    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
    bool bad_ = false;
    Metadata& m_;
};

// The parameter sets of an AVC or HEVC decoder configuration record.
std::optional<SpsFacts> configSps(const std::uint8_t* p, std::size_t n, bool hevc)
{
    if (!hevc) {
        // Byte 0 is the record's version, the low five bits of byte 5 count the sequence sets, and
        // the sets start at byte 6, each after a two-byte length.
        if (n < 8 || p[0] != 1)
            return std::nullopt;
        std::size_t at = 6;
        const int sets = p[5] & 0x1f;
        for (int i = 0; i < sets && at + 2 <= n; ++i) {
            const std::size_t length = be(p + at, 2);
            if (at + 2 + length > n)
                return std::nullopt;
            // A set that can't be parsed is stepped over and the next one tried.
            if (const auto s = parseH264Sps(p + at + 2, length))
                return s;
            at += 2 + length;
        }
        return std::nullopt;
    }
    // The fixed part is 23 bytes, the last of them the number of arrays. Each array has a type
    // byte and a two-byte count before its units.
    if (n < 23)
        return std::nullopt;
    std::size_t at = 23;
    const int arrays = p[22];
    for (int a = 0; a < arrays && at + 3 <= n; ++a) {
        const int type = p[at] & 0x3f;
        const std::uint32_t count = be(p + at + 1, 2);
        at += 3;
        for (std::uint32_t i = 0; i < count && at + 2 <= n; ++i) {
            const std::size_t length = be(p + at, 2);
            if (at + 2 + length > n)
                return std::nullopt;
            // Type 33 is the HEVC sequence parameter set; units of other types are stepped over by
            // their lengths.
            if (type == 33)
                if (const auto s = parseHevcSps(p + at + 2, length))
                    return s;
            at += 2 + length;
        }
    }
    return std::nullopt;
}

// The picture size of a Sorenson H.263 picture header.
void sorensonSize(const std::uint8_t* p, std::size_t n, HeaderFacts& f)
{
    BitReader r(p, n);
    // The picture start code: sixteen zero bits and a one.
    if (r.bits(17) != 1)
        return;
    r.skip(5 + 8); // version, temporal reference
    static constexpr int kSizes[7][2] = {{0, 0}, {0, 0}, {352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}};
    // Codes 0 and 1 are followed by a width and height of 8 or 16 bits each, 2 to 6 pick a row of
    // the table, and 7 leaves both at 0 so that nothing is stored.
    const std::uint32_t code = r.bits(3);
    std::uint32_t w = 0, h = 0;
    if (code == 0 || code == 1) {
        w = r.bits(code == 0 ? 8 : 16);
        h = r.bits(code == 0 ? 8 : 16);
    } else if (code < 7) {
        w = std::uint32_t(kSizes[code][0]);
        h = std::uint32_t(kSizes[code][1]);
    }
    if (!r.overrun() && w > 0 && h > 0) {
        f.width = static_cast<std::int32_t>(w);
        f.height = static_cast<std::int32_t>(h);
    }
}

// What the walk over the head has found so far. configSeen is set even when the configuration
// could not be parsed, so only the first one is tried; anyTag counts audio and video tags, not
// script tags.
struct Walk {
    HeaderFacts facts;
    Metadata meta;
    bool videoSeen = false;
    bool configSeen = false;
    bool anyTag = false;
};

// `d` is the tag's body and `n` the bytes of it that lie within the head, which may be fewer than
// the tag claims.
void videoTag(const std::uint8_t* d, std::size_t n, Walk& w)
{
    if (n < 1)
        return;
    HeaderFacts& f = w.facts;
    bool hevc = false;
    const std::uint8_t* config = nullptr;
    std::size_t configSize = 0;
    if (d[0] & 0x80) { // an extended header: packet type and FourCC
        if (n < 5)
            return;
        const std::string code(reinterpret_cast<const char*>(d + 1), 4);
        if (!w.videoSeen)
            f.videoCodecId = "flv/" + code;
        w.videoSeen = true;
        hevc = code == "hvc1";
        // In the extended form the configuration follows the flag byte and the four-character
        // code, hence offset 5.
        if ((d[0] & 0x0f) == 0 && (code == "avc1" || hevc)) { // sequence start
            config = d + 5;
            configSize = n - 5;
        }
    } else {
        const int codec = d[0] & 0x0f;
        if (!w.videoSeen) {
            f.videoCodecId = "flv/" + std::to_string(codec);
            if (codec == 2)
                sorensonSize(d + 1, n - 1, f);
        }
        w.videoSeen = true;
        hevc = codec == 12;
        // Here the five bytes are the flags, the packet type and a three-byte composition time.
        if ((codec == 7 || hevc) && n > 5 && d[1] == 0) { // sequence header
            config = d + 5;
            configSize = n - 5;
        }
    }
    if (config && !w.configSeen) {
        w.configSeen = true;
        if (const auto s = configSps(config, configSize, hevc)) {
            f.width = s->width;
            f.height = s->height;
            f.fps = s->fps;
        }
    }
}

// The largest timestamp among the last tags, walked back by the previous
// tag sizes; 0 when the sizes do not hold together.
std::uint32_t lastTimestamp(std::span<const std::uint8_t> tail)
{
    std::size_t end = tail.size();
    std::uint32_t latest = 0;
    for (int k = 0; k < kMaxTailTags && end >= 4; ++k) {
        // This field closes a tag and counts its header and body but not itself, so the tag begins
        // `size` bytes before it.
        const std::uint32_t size = be(tail.data() + end - 4, 4);
        if (size < kTagHeader || size > end - 4)
            break;
        const std::uint8_t* t = tail.data() + end - 4 - size;
        const int type = t[0] & 0x1f;
        // The tag's own data size must agree with the size behind it: a body of 100 bytes needs
        // 111. A mismatch ends the walk with what was found up to then.
        if ((type != 8 && type != 9 && type != 18) || be(t + 1, 3) + kTagHeader != size)
            break;
        // The fourth timestamp byte holds the top eight bits: 00 10 00 followed by 01 is
        // 0x01001000 ms.
        latest = std::max(latest, be(t + 4, 3) | std::uint32_t(t[7]) << 24);
        end -= 4 + size;
    }
    return latest;
}

} // namespace

bool isFlv(std::span<const std::uint8_t> head)
{
    return head.size() >= 9 && head[0] == 'F' && head[1] == 'L' && head[2] == 'V' && head[3] == 1;
}

std::optional<HeaderFacts> readFlv(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail)
{
    if (!isFlv(head))
        return std::nullopt;
    const std::uint32_t headerSize = be(head.data() + 5, 4);
    if (headerSize < 9)
        return std::nullopt;
    Walk w;
    w.facts.audioStreams = 0;
    // A four-byte previous-tag size stands before the first tag, so a 9-byte header puts that tag
    // at 13.
    std::size_t at = std::size_t(headerSize) + 4;
    for (int k = 0; k < kMaxTags && at + kTagHeader <= head.size(); ++k) {
        const std::uint8_t* t = head.data() + at;
        const int type = t[0] & 0x1f;
        const std::size_t size = be(t + 1, 3);
        // The last tag may run past the head; only the part that is there is handed on.
        const std::size_t have = std::min(size, head.size() - at - kTagHeader);
        const std::uint8_t* d = t + kTagHeader;
        if (type == 8) {
            w.anyTag = true;
            if (w.facts.audioStreams == 0 && have >= 1) {
                w.facts.audioCodec = flvAudioCodec(d[0] >> 4);
                w.facts.audioStreams = 1;
            }
        } else if (type == 9) {
            w.anyTag = true;
            videoTag(d, have, w);
        } else if (type == 18 && !w.meta.any) {
            Amf(d, have, w.meta).read();
        }
        // Stops early once nothing more can be learnt. A codec without a configuration record
        // never sets configSeen, so its walk goes on to the end of the head or kMaxTags.
        if (w.videoSeen && w.configSeen && w.facts.audioStreams > 0 && w.meta.any)
            break;
        at += kTagHeader + size + 4;
    }
    if (!w.anyTag && !w.meta.any)
        return std::nullopt;

    HeaderFacts& f = w.facts;
    const Metadata& m = w.meta;
    // Width and height are taken only as a pair, so a size is never mixed from two sources.
    if (m.width >= 1 && m.height >= 1 && m.width <= 65535 && m.height <= 65535) {
        f.width = static_cast<std::int32_t>(m.width);
        f.height = static_cast<std::int32_t>(m.height);
    }
    if (m.framerate > 0 && m.framerate <= 1000)
        f.fps = m.framerate;
    if (m.duration > 0) {
        f.seconds = m.duration;
    } else if (const std::uint32_t last = lastTimestamp(tail); last > 0) {
        // The last picture lasts a frame, in whole milliseconds.
        const std::int64_t frame = f.fps > 0 ? std::llround(1000.0 / f.fps) : 0;
        // At 25 frames per second a last timestamp of 9960 gives 9960 + 40 ms, which is 10.0
        // seconds.
        f.seconds = double(std::int64_t(last) + frame) / 1000.0;
    }
    return f;
}
