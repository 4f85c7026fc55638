// The Matroska and WebM reader. Elements are walked by their headers
// (identifiers of 1 to 4 bytes, sizes of 1 to 8, the all-ones size meaning
// "unknown": to the parent's end); Info and Tracks are read whole, capped,
// and the clusters' media is passed over. Every loop is bounded by a count
// and advances by at least an element header.
#include "inspect/matroska_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "inspect/audio_names.h"
#include "inspect/codec_ids.h"

namespace {

// These identifiers keep the length marker in their leading bits, because parseHeader assembles an
// identifier without masking it. The constant's width is therefore its length in the file: 0xAE is
// one byte, 0x4282 two, 0x1A45DFA3 four.
constexpr std::uint32_t kEbml = 0x1A45DFA3;
constexpr std::uint32_t kDocType = 0x4282;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kSeekHead = 0x114D9B74;
constexpr std::uint32_t kSeek = 0x4DBB;
constexpr std::uint32_t kSeekId = 0x53AB;
constexpr std::uint32_t kSeekPosition = 0x53AC;
constexpr std::uint32_t kInfo = 0x1549A966;
constexpr std::uint32_t kTimestampScale = 0x2AD7B1;
constexpr std::uint32_t kDuration = 0x4489;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackNumber = 0xD7;
constexpr std::uint32_t kTrackType = 0x83;
constexpr std::uint32_t kCodecId = 0x86;
constexpr std::uint32_t kCodecPrivate = 0x63A2;
constexpr std::uint32_t kDefaultDuration = 0x23E383;
constexpr std::uint32_t kVideo = 0xE0;
constexpr std::uint32_t kPixelWidth = 0xB0;
constexpr std::uint32_t kPixelHeight = 0xBA;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kTimestamp = 0xE7;
constexpr std::uint32_t kSimpleBlock = 0xA3;
constexpr std::uint32_t kBlockGroup = 0xA0;
constexpr std::uint32_t kBlock = 0xA1;
constexpr std::uint32_t kBlockDuration = 0x9B;
constexpr std::uint32_t kCrc32 = 0xBF;
constexpr std::uint32_t kVoid = 0xEC;

// The same cap serves the elements of a buffer, the blocks of a cluster and the segment's top
// level; what lies beyond it is passed over without an error.
constexpr int kMaxChildren = 4096;             // children of one element walked
constexpr int kMaxClusters = 1 << 16;          // clusters walked for the last one
// A longer body is cut to this many bytes by readBody, not refused, so the children at its front
// still count.
constexpr std::size_t kMaxHeaderElement = 256 * 1024; // Info, Tracks, SeekHead read whole
constexpr std::size_t kTail = 256 * 1024;       // the file's end searched for the last cluster
constexpr int kMaxTracks = 128;
constexpr int kMaxCandidates = 64;              // places in the tail that look like a cluster
constexpr int kMaxCountedClusters = 16;         // clusters and blocks counted for the frame rate
constexpr std::int64_t kMaxCountedBlocks = 4096;

// The three positions are absolute offsets in the file, with start < body <= end. The end is
// clipped to the parent's, so walking on from it cannot leave the parent.
struct Element {
    std::uint32_t id = 0;
    std::int64_t start = 0;
    std::int64_t body = 0;
    std::int64_t end = 0;
    bool unknownSize = false;
};

// An element header at `p` of `n` bytes: false when it is not one.
bool parseHeader(const std::uint8_t* p, std::size_t n, std::uint32_t& id, std::size_t& headerLength,
                 std::uint64_t& size, bool& unknown)
{
    // The smallest header is one identifier byte and one size byte. A zero first byte has no
    // marker bit, so it gives no length.
    if (n < 2 || p[0] == 0)
        return false;
    // The number of leading zero bits plus one is the length: 0x1A is 0001 1010, three zeros, so
    // the identifier takes 4 bytes.
    const int idLength = std::countl_zero(p[0]) + 1;
    if (idLength > 4 || static_cast<std::size_t>(idLength) >= n || p[idLength] == 0)
        return false;
    id = 0;
    for (int i = 0; i < idLength; ++i)
        id = id << 8 | p[i];
    // The size uses the same length marker as the identifier but may run to 8 bytes, so the whole
    // header must be checked against `n` again before its bytes are read.
    const int sizeLength = std::countl_zero(p[idLength]) + 1;
    if (static_cast<std::size_t>(idLength + sizeLength) > n)
        return false;
    // Unlike the identifier, the size drops its marker bit: 0x82 gives 2, and 0x40 0x02 also gives
    // 2. With all value bits set, as in 0xFF, the size is unknown. An 8-byte size has no value
    // bits in its first byte, so the mask is 0 and the other seven bytes decide.
    std::uint64_t value = p[idLength] & (0xFFu >> sizeLength);
    bool allOnes = value == (0xFFu >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        value = value << 8 | p[idLength + i];
        allOnes = allOnes && p[idLength + i] == 0xFF;
    }
    headerLength = static_cast<std::size_t>(idLength + sizeLength);
    unknown = allOnes;
    size = value;
    return true;
}

bool readElement(BoundedReader& file, std::int64_t pos, std::int64_t parentEnd, Element& e)
{
    // This also ends a caller's loop once `pos` has reached the parent's end, where the difference
    // is 0.
    if (parentEnd - pos < 2)
        return false;
    // Twelve bytes hold the longest header, 4 of identifier and 8 of size. The read stops at the
    // parent's end, so a header cannot borrow bytes from what follows.
    std::array<std::uint8_t, 12> b{};
    const std::size_t got =
        file.read(pos, b.data(), static_cast<std::size_t>(std::min<std::int64_t>(12, parentEnd - pos)));
    std::size_t header = 0;
    std::uint64_t size = 0;
    if (!parseHeader(b.data(), got, e.id, header, size, e.unknownSize))
        return false;
    e.start = pos;
    e.body = pos + static_cast<std::int64_t>(header);
    if (e.body > parentEnd)
        return false;
    // The size is compared with the room left before it is added, which keeps the sum from
    // overflowing. With the body at 100 and the parent ending at 150, a size of 80 gives the end
    // 150 and a size of 20 gives 120.
    e.end = e.unknownSize || size > static_cast<std::uint64_t>(parentEnd - e.body) ? parentEnd
                                                                                   : e.body + static_cast<std::int64_t>(size);
    return true;
}

// Elements of a buffer read whole.
struct Span {
    // Not owned: it points into the vector that readBody returned, which must outlive the span and
    // the spans cut from it.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

struct MemoryElement {
    std::uint32_t id = 0;
    Span body;
};

// Calls `visit` for the direct children in their order; nested elements need a further call on the
// child's body. The walk ends quietly at the first bytes that are not a header, and the children
// already visited stand.
template <class Visit>
void forEachMemoryChild(Span s, Visit&& visit)
{
    std::size_t pos = 0;
    for (int n = 0; n < kMaxChildren && pos < s.size; ++n) {
        MemoryElement e;
        std::size_t header = 0;
        std::uint64_t size = 0;
        bool unknown = false;
        if (!parseHeader(s.data + pos, s.size - pos, e.id, header, size, unknown))
            return;
        // This cannot wrap below zero, as parseHeader accepts a header just when it fits in the
        // bytes it was given.
        const std::size_t left = s.size - pos - header;
        const std::size_t length = unknown || size > left ? left : static_cast<std::size_t>(size);
        e.body = {s.data + pos + header, length};
        visit(e);
        pos += header + length;
    }
}

// Big-endian, of whatever length the element has: 0F 42 40 gives 1000000. An empty body gives 0,
// and of more than 8 bytes the first 8 are taken.
std::uint64_t unsignedValue(Span s)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(s.size, 8); ++i)
        v = v << 8 | s.data[i];
    return v;
}

// The length picks the format, single or double precision. Other lengths, the empty one included,
// give 0.0, which parseInfo then ignores as no duration.
double floatValue(Span s)
{
    if (s.size == 4) {
        const std::uint32_t bits = static_cast<std::uint32_t>(unsignedValue(s));
        return static_cast<double>(std::bit_cast<float>(bits));
    }
    if (s.size == 8)
        return std::bit_cast<double>(unsignedValue(s));
    return 0.0;
}

// Cuts the text at its first zero byte, so a string padded with zeros still compares equal to the
// plain codec or document names.
std::string stringValue(Span s)
{
    std::string text(reinterpret_cast<const char*>(s.data), s.size);
    const auto zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}

struct TrackEntry {
    std::uint64_t number = 0;
    std::uint64_t type = 0;
    std::string codecId;
    std::string fourcc;
    std::int32_t waveTag = -1; // the WAVEFORMATEX tag of an "A_MS/ACM" track
    // Nanoseconds per frame, 0 when the track gives none; 41666667 stands for about 24 frames per
    // second.
    std::uint64_t defaultDuration = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What the walk of the segment has gathered so far. The positions are absolute in the file and -1
// until found; `infoAt` and `tracksAt` come from the SeekHead and are used when the walk itself
// did not meet those elements.
struct Segment {
    std::int64_t body = 0;
    std::int64_t end = 0;
    bool hasInfo = false;
    bool hasTracks = false;
    // Nanoseconds per tick, so the default makes a tick one millisecond. Block times and
    // `duration` are in these ticks.
    std::uint64_t timestampScale = 1000000;
    double duration = 0.0;
    std::vector<TrackEntry> tracks;
    std::int64_t firstCluster = -1;
    std::int64_t infoAt = -1;
    std::int64_t tracksAt = -1;
};

// An empty result means either a failed read or an element with no body; a caller that must tell
// them apart compares `e.end` with `e.body`, as readTopElement does.
std::vector<std::uint8_t> readBody(BoundedReader& file, const Element& e)
{
    std::vector<std::uint8_t> body;
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(e.end - e.body, static_cast<std::int64_t>(kMaxHeaderElement)));
    if (!file.readExactly(e.body, n, body))
        body.clear();
    return body;
}

void parseInfo(Span s, Segment& seg)
{
    seg.hasInfo = true;
    forEachMemoryChild(s, [&](const MemoryElement& e) {
        if (e.id == kTimestampScale) {
            // A scale of zero is ignored and the default stays, since clusterEnd divides by the
            // scale.
            const std::uint64_t v = unsignedValue(e.body);
            if (v > 0)
                seg.timestampScale = v;
        } else if (e.id == kDuration) {
            // Both comparisons are false for a NaN and the upper one for infinity, so such values
            // leave `duration` at 0 and the last cluster is consulted instead.
            const double d = floatValue(e.body);
            if (d > 0 && d < 1e300)
                seg.duration = d;
        }
    });
}

void parseTracks(Span s, Segment& seg)
{
    seg.hasTracks = true;
    forEachMemoryChild(s, [&](const MemoryElement& entry) {
        if (entry.id != kTrackEntry || seg.tracks.size() >= kMaxTracks)
            return;
        TrackEntry t;
        // Kept aside until all children are seen, because its meaning depends on the codec
        // identifier, which may come after it. The format tag is little-endian: the bytes 55 00
        // give 0x0055.
        Span codecPrivate;
        forEachMemoryChild(entry.body, [&](const MemoryElement& e) {
            switch (e.id) {
            case kTrackNumber: t.number = unsignedValue(e.body); break;
            case kTrackType: t.type = unsignedValue(e.body); break;
            case kCodecId: t.codecId = stringValue(e.body); break;
            case kCodecPrivate: codecPrivate = e.body; break;
            case kDefaultDuration: t.defaultDuration = unsignedValue(e.body); break;
            case kVideo:
                forEachMemoryChild(e.body, [&](const MemoryElement& v) {
                    // Both dimensions are capped before the cast, so an oversized value becomes
                    // INT32_MAX and not a negative number.
                    if (v.id == kPixelWidth)
                        t.width = static_cast<std::int32_t>(std::min<std::uint64_t>(unsignedValue(v.body), INT32_MAX));
                    else if (v.id == kPixelHeight)
                        t.height = static_cast<std::int32_t>(std::min<std::uint64_t>(unsignedValue(v.body), INT32_MAX));
                });
                break;
            default: break;
            }
        });
        // A Video for Windows track carries its BITMAPINFOHEADER, whose
        // compression field is the FourCC.
        if (t.codecId == "V_MS/VFW/FOURCC" && codecPrivate.size >= 20)
            t.fourcc.assign(reinterpret_cast<const char*>(codecPrivate.data + 16), 4);
        else if (t.codecId == "A_MS/ACM" && codecPrivate.size >= 2)
            t.waveTag = static_cast<std::int32_t>(codecPrivate.data[0] | codecPrivate.data[1] << 8);
        else if (t.codecId == "V_PRORES" && codecPrivate.size >= 4)
            t.fourcc = fourccOfVideoCodec(std::string(reinterpret_cast<const char*>(codecPrivate.data), 4));
        // Tracks without a codec identifier are stored too. readMatroska skips them when it picks
        // the film's tracks, but trackByNumber can still find their default duration.
        seg.tracks.push_back(t);
    });
}

void parseSeekHead(Span s, Segment& seg)
{
    forEachMemoryChild(s, [&](const MemoryElement& seek) {
        if (seek.id != kSeek)
            return;
        // The target's identifier is stored as raw bytes with its marker bits, so the plain number
        // read here compares directly with the constants above.
        std::uint64_t id = 0;
        std::uint64_t position = 0;
        bool hasPosition = false;
        forEachMemoryChild(seek.body, [&](const MemoryElement& e) {
            if (e.id == kSeekId)
                id = unsignedValue(e.body);
            else if (e.id == kSeekPosition) {
                position = unsignedValue(e.body);
                hasPosition = true;
            }
        });
        // Checked against the segment's length while still unsigned, so the cast and the addition
        // that follow stay in range.
        if (!hasPosition || position > static_cast<std::uint64_t>(seg.end - seg.body))
            return;
        // Positions count from the start of the segment's body, not of the file: with the body at
        // 48, a position of 161 means offset 209.
        const std::int64_t at = seg.body + static_cast<std::int64_t>(position);
        if (id == kInfo && seg.infoAt < 0)
            seg.infoAt = at;
        else if (id == kTracks && seg.tracksAt < 0)
            seg.tracksAt = at;
    });
}

// Reads Info or Tracks at a place the SeekHead named. The identifier is checked again there, so a
// stale position changes nothing. `wanted` must be kInfo or kTracks, as anything but kInfo is
// parsed as tracks.
void readTopElement(BoundedReader& file, std::int64_t at, std::uint32_t wanted, Segment& seg)
{
    Element e;
    if (!readElement(file, at, seg.end, e) || e.id != wanted)
        return;
    const auto body = readBody(file, e);
    if (body.empty() && e.end > e.body)
        return;
    const Span s{body.data(), body.size()};
    if (wanted == kInfo)
        parseInfo(s, seg);
    else
        parseTracks(s, seg);
}

// The pointer leads into `seg.tracks` and holds while that vector is not changed; null when no
// track has the number.
const TrackEntry* trackByNumber(const Segment& seg, std::uint64_t number)
{
    for (const TrackEntry& t : seg.tracks)
        if (t.number == number)
            return &t;
    return nullptr;
}

// A block's track and relative timestamp from its first bytes.
bool blockStart(BoundedReader& file, std::int64_t body, std::int64_t end, std::uint64_t& track, std::int16_t& time)
{
    // Enough for the longest track number, 8 bytes, and the 2 bytes of timestamp after it.
    std::array<std::uint8_t, 11> b{};
    const std::size_t got = file.read(body, b.data(), static_cast<std::size_t>(std::min<std::int64_t>(11, end - body)));
    if (got < 1 || b[0] == 0)
        return false;
    const int length = std::countl_zero(b[0]) + 1;
    if (static_cast<std::size_t>(length) + 2 > got)
        return false;
    // The track number is coded like an element's size, with the marker masked off. The bytes 81
    // 00 28 give track 1 and the relative time 40.
    track = b[0] & (0xFFu >> length);
    for (int i = 1; i < length; ++i)
        track = track << 8 | b[static_cast<std::size_t>(i)];
    // The 16 bits are signed, as a block may lie before its cluster's timestamp: FF F6 is -10.
    time = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[static_cast<std::size_t>(length)] << 8 |
                                                                b[static_cast<std::size_t>(length) + 1]));
    return true;
}

// Walks the blocks of the cluster at `at`, calling visit(track, time,
// duration) with each block's absolute time in ticks and its duration (-1
// when the block gives none). False when the element there is not a cluster
// beginning with its timestamp; `next` is where the following element
// begins (for a cluster of unknown size, the next cluster found inside it).
template <class Visit>
bool walkCluster(BoundedReader& file, const Segment& seg, std::int64_t at, std::int64_t& next, Visit&& visit)
{
    Element cluster;
    if (!readElement(file, at, seg.end, cluster) || cluster.id != kCluster)
        return false;
    // Holds for a cluster of known size. One of unknown size ends at the segment's end here, and
    // the loop below corrects `next` when it meets the following cluster.
    next = cluster.end;
    // The timestamp comes first, after a checksum or padding if any.
    Element first;
    std::int64_t childAt = cluster.body;
    for (int k = 0; k < 3 && readElement(file, childAt, cluster.end, first) && (first.id == kCrc32 || first.id == kVoid); ++k)
        childAt = first.end;
    // The length limit also protects the 8-byte array read into below. Requiring the timestamp
    // this early lets lastClusterSeconds reject media bytes that merely look like a cluster's
    // identifier.
    if (first.id != kTimestamp || first.end - first.body > 8)
        return false;
    std::array<std::uint8_t, 8> v{};
    const auto n = static_cast<std::size_t>(first.end - first.body);
    if (file.read(first.body, v.data(), n) != n)
        return false;
    // Capped at a quarter of the range, as block durations are, so that a time plus a duration
    // cannot overflow.
    const auto base = static_cast<std::int64_t>(std::min<std::uint64_t>(unsignedValue({v.data(), n}), INT64_MAX / 4));
    Element e;
    std::int64_t pos = first.end;
    for (int count = 0; count < kMaxChildren && readElement(file, pos, cluster.end, e); ++count, pos = e.end) {
        // A cluster does not nest in another, so meeting one here means that the current one, of
        // unknown size, has ended.
        if (e.id == kCluster) {
            next = e.start;
            break;
        }
        // A child of unknown size hides where its next sibling begins. A block group is let
        // through, since its own children can still be read for its block.
        if (e.unknownSize && e.id != kBlockGroup)
            break;
        std::uint64_t track = 0;
        std::int16_t relative = 0;
        std::int64_t duration = -1;
        bool found = false;
        if (e.id == kSimpleBlock) {
            found = blockStart(file, e.body, e.end, track, relative);
        } else if (e.id == kBlockGroup) {
            // The group is read through before the visit, because the duration is a sibling of the
            // block and may come after it.
            Element g;
            std::int64_t gp = e.body;
            for (int k = 0; k < 16 && readElement(file, gp, e.end, g); ++k, gp = g.end) {
                if (g.id == kBlock) {
                    found = blockStart(file, g.body, g.end, track, relative);
                } else if (g.id == kBlockDuration && g.end - g.body <= 8) {
                    std::array<std::uint8_t, 8> d{};
                    const auto dn = static_cast<std::size_t>(g.end - g.body);
                    if (file.read(g.body, d.data(), dn) == dn)
                        duration = static_cast<std::int64_t>(std::min<std::uint64_t>(unsignedValue({d.data(), dn}), INT64_MAX / 4));
                }
            }
        }
        if (found)
            visit(track, base + relative, duration);
    }
    return true;
}

// The end of a cluster's last block, in timestamp ticks; false when the
// element there is not a cluster beginning with its timestamp.
bool clusterEnd(BoundedReader& file, const Segment& seg, std::int64_t at, std::int64_t& endTicks)
{
    std::int64_t next = 0;
    std::int64_t end = -1;
    // The maximum is taken over all blocks of all tracks, as the last one stored need not be the
    // last to end.
    const bool cluster = walkCluster(file, seg, at, next, [&](std::uint64_t track, std::int64_t time, std::int64_t duration) {
        if (duration < 0) {
            const TrackEntry* t = trackByNumber(seg, track);
            // The default duration is turned from nanoseconds into ticks, rounded down: 41666667
            // at a scale of 1000000 gives 41, so a block at 5040 ends at 5081. An unknown track
            // adds nothing.
            duration = t && seg.timestampScale > 0
                           ? static_cast<std::int64_t>(std::min<std::uint64_t>(t->defaultDuration / seg.timestampScale, INT64_MAX / 4))
                           : 0;
        }
        end = std::max(end, time + duration);
    });
    if (!cluster)
        return false;
    // A cluster without blocks yields 0, because a negative value means "not found" to
    // lastClusterSeconds.
    endTicks = std::max<std::int64_t>(end, 0);
    return true;
}

// A video track's blocks counted over the clusters from the first: how
// many, the first and last times, and whether the walk reached the
// segment's end (then the count is the film's frames).
struct BlockCount {
    std::int64_t blocks = 0;
    // The two times start at opposite extremes so that the first block replaces both; they mean
    // nothing while `blocks` is 0.
    std::int64_t first = INT64_MAX;
    std::int64_t last = INT64_MIN;
    bool whole = false;
};

// Needs `seg.firstCluster` to be 0 or more, which readMatroska checks before the call.
BlockCount countBlocks(BoundedReader& file, const Segment& seg, std::uint64_t track)
{
    BlockCount count;
    std::int64_t pos = seg.firstCluster;
    // Elements between clusters use up steps as well. The block limit is tested between clusters,
    // so the count may pass it by the rest of one cluster. `whole` is set just when a step remains
    // to see that the end was reached.
    for (int n = 0; n < kMaxCountedClusters && count.blocks < kMaxCountedBlocks; ++n) {
        if (pos >= seg.end) {
            count.whole = true;
            break;
        }
        std::int64_t next = 0;
        const bool cluster = walkCluster(file, seg, pos, next, [&](std::uint64_t t, std::int64_t time, std::int64_t) {
            if (t != track)
                return;
            ++count.blocks;
            count.first = std::min(count.first, time);
            count.last = std::max(count.last, time);
        });
        if (!cluster) {
            // Cues, tags and the like between or after the clusters.
            Element e;
            if (!readElement(file, pos, seg.end, e) || e.unknownSize)
                break;
            next = e.end;
        }
        // Guards the loop's progress: without a step forward the same blocks would be counted
        // again.
        if (next <= pos)
            break;
        pos = next;
    }
    return count;
}

// The running time of a film with no Duration, from its last cluster: found
// in the file's last bytes, else by walking the clusters' headers.
double lastClusterSeconds(BoundedReader& file, const Segment& seg)
{
    if (seg.firstCluster < 0)
        return 0.0;
    std::int64_t ticks = -1;
    // The search does not begin before the first cluster, which keeps header bytes out of it in a
    // short file.
    const std::int64_t tailStart = std::max(seg.firstCluster, seg.end - static_cast<std::int64_t>(kTail));
    std::vector<std::uint8_t> tail;
    if (file.readExactly(tailStart, static_cast<std::size_t>(seg.end - tailStart), tail) && tail.size() >= 4) {
        int candidates = 0;
        // Runs backwards so that the last cluster is tried first. For 10 bytes the first `i` is 6,
        // and the four bytes compared are 6 to 9.
        for (std::size_t i = tail.size() - 3; i-- > 0 && candidates < kMaxCandidates;) {
            if (tail[i] != 0x1F || tail[i + 1] != 0x43 || tail[i + 2] != 0xB6 || tail[i + 3] != 0x75)
                continue;
            // The four bytes may also occur by chance inside media, so each match is tested by
            // clusterEnd and their number is limited to bound the reads.
            ++candidates;
            if (clusterEnd(file, seg, tailStart + static_cast<std::int64_t>(i), ticks))
                break;
            ticks = -1;
        }
    }
    // Reached when the tail holds no usable cluster, for instance when the last one is larger than
    // the tail. This walk reads headers alone and then the blocks of the last cluster it found.
    if (ticks < 0) {
        std::int64_t last = -1;
        Element e;
        std::int64_t pos = seg.firstCluster;
        for (int n = 0; n < kMaxClusters && readElement(file, pos, seg.end, e); ++n, pos = e.end) {
            if (e.id == kCluster)
                last = e.start;
            // Where such an element ends is not known, so the walk stops with the cluster recorded
            // just before, if it was one.
            if (e.unknownSize)
                break;
        }
        if (last < 0 || !clusterEnd(file, seg, last, ticks))
            return 0.0;
    }
    if (ticks <= 0)
        return 0.0;
    return static_cast<double>(ticks) * static_cast<double>(seg.timestampScale) / 1e9;
}

} // namespace

bool hasMatroskaSignature(std::span<const std::uint8_t> head)
{
    return head.size() >= 4 && head[0] == 0x1A && head[1] == 0x45 && head[2] == 0xDF && head[3] == 0xA3;
}

// `facts` should arrive in its default state, as the track counts are raised from what they hold.
// The tracks and the time scale must be settled before the running time, and that before the frame
// count, since each step uses the one before.
bool readMatroska(BoundedReader& file, ContainerFacts& facts)
{
    Element header;
    if (!readElement(file, 0, file.size(), header) || header.id != kEbml)
        return false;
    std::string docType = "matroska"; // the header's default
    {
        const auto body = readBody(file, header);
        forEachMemoryChild({body.data(), body.size()}, [&](const MemoryElement& e) {
            if (e.id == kDocType)
                docType = stringValue(e.body);
        });
    }
    if (docType != "matroska" && docType != "webm")
        return false;

    Element segment;
    std::int64_t pos = header.end;
    bool found = false;
    // Other elements may stand between the header and the segment; a limited number of them is
    // stepped over.
    for (int n = 0; n < 16 && readElement(file, pos, file.size(), segment); ++n, pos = segment.end)
        if (segment.id == kSegment) {
            found = true;
            break;
        }
    if (!found)
        return false;

    Segment seg;
    seg.body = segment.body;
    seg.end = segment.end;
    Element e;
    pos = seg.body;
    for (int n = 0; n < kMaxChildren && readElement(file, pos, seg.end, e); ++n, pos = e.end) {
        if (e.id == kCluster) {
            if (seg.firstCluster < 0)
                seg.firstCluster = e.start;
            // With both headers in hand the rest of the film need not be walked. Otherwise
            // clusters are stepped over in search of them, which is impossible past one of unknown
            // size; the SeekHead's positions are then the remaining way.
            if ((seg.hasInfo && seg.hasTracks) || e.unknownSize)
                break;
            continue;
        }
        if (e.id == kInfo || e.id == kTracks || e.id == kSeekHead) {
            const auto body = readBody(file, e);
            const Span s{body.data(), body.size()};
            if (e.id == kInfo && !seg.hasInfo)
                parseInfo(s, seg);
            else if (e.id == kTracks && !seg.hasTracks)
                parseTracks(s, seg);
            else if (e.id == kSeekHead)
                parseSeekHead(s, seg);
        }
        if (e.unknownSize)
            break;
    }
    if (!seg.hasInfo && seg.infoAt >= 0)
        readTopElement(file, seg.infoAt, kInfo, seg);
    if (!seg.hasTracks && seg.tracksAt >= 0)
        readTopElement(file, seg.tracksAt, kTracks, seg);

    // Both point into `seg.tracks`, so no track may be added from here on.
    const TrackEntry* video = nullptr;
    const TrackEntry* audio = nullptr;
    for (const TrackEntry& t : seg.tracks) {
        if (t.codecId.empty())
            continue; // no codec to name: not a track to show
        if (t.type == 1) {
            ++facts.videoTracks;
            if (!video)
                video = &t;
        } else if (t.type == 2) {
            ++facts.audioTracks;
            if (!audio)
                audio = &t;
        }
    }
    if (!video && !audio) {
        facts = ContainerFacts{};
        return false;
    }

    facts.container = docType == "webm" ? "WebM" : "Matroska";
    if (video) {
        facts.videoCodecId = video->codecId;
        // The FourCC taken from the track's private data goes first, because an identifier such as
        // "V_MS/VFW/FOURCC" names a wrapper and not the codec itself.
        facts.videoFourcc = video->fourcc.empty() ? fourccOfVideoCodec(video->codecId) : video->fourcc;
        facts.width = video->width;
        facts.height = video->height;
        if (video->defaultDuration > 0)
            facts.fps = 1e9 / static_cast<double>(video->defaultDuration);
    }
    if (audio) {
        facts.audioCodecId = audio->codecId;
        // An "A_MS/ACM" track names its codec by the format tag, so the tag takes precedence over
        // the identifier when there is one.
        const AudioCodecName names = audio->waveTag >= 0 ? waveFormatName(audio->waveTag) : audioCodecName(audio->codecId);
        facts.audioShortName = names.shortName;
        facts.audioDialogName = names.dialogName;
    }
    // Ticks times nanoseconds per tick: 5400000 ticks at 1000000 are 5400 seconds.
    facts.seconds = seg.duration > 0 ? seg.duration * static_cast<double>(seg.timestampScale) / 1e9
                                     : lastClusterSeconds(file, seg);
    // Written as a negation so that a NaN, for which both comparisons fail, is turned into 0 too.
    if (!(facts.seconds >= 0 && facts.seconds < 1e12))
        facts.seconds = 0;
    // The half rounds to the nearest frame: 5400 seconds at 41666667 nanoseconds come to
    // 129599.999 and give 129600, where plain truncation would lose one.
    if (video && video->defaultDuration > 0 && facts.seconds > 0) {
        facts.frames = static_cast<std::int64_t>(facts.seconds * 1e9 / static_cast<double>(video->defaultDuration) + 0.5);
    } else if (video && seg.firstCluster >= 0) {
        // No nominal rate: the average over the film when its blocks can be
        // counted to its end, else over the first clusters.
        const BlockCount count = countBlocks(file, seg, video->number);
        const double tick = static_cast<double>(seg.timestampScale) / 1e9;
        if (count.whole && facts.seconds > 0) {
            facts.frames = count.blocks;
            facts.fps = static_cast<double>(count.blocks) / facts.seconds;
        } else if (count.blocks >= 2 && count.last > count.first) {
            // N blocks span N - 1 intervals: 25 blocks from tick 0 to 960 at a millisecond each
            // give 24 / 0.96 = 25 frames per second. `facts.frames` is left alone here, as the
            // count covers just part of the film or its length is unknown.
            facts.fps = static_cast<double>(count.blocks - 1) / (static_cast<double>(count.last - count.first) * tick);
        }
    }
    return true;
}
