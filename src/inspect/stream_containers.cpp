#include "inspect/stream_containers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "inspect/asf_reader.h"
#include "inspect/audio_names.h"
#include "inspect/codec_ids.h"
#include "inspect/flv_reader.h"
#include "inspect/ogg_reader.h"
#include "inspect/ts_reader.h"

namespace {

constexpr std::int64_t kKiB = 1024;

// The first `headBytes` and the last `tailBytes` of the film; when they
// would meet, the whole film once, as both.
struct HeadAndTail {
    std::vector<std::uint8_t> head;
    std::vector<std::uint8_t> tail;
    bool whole = false;

    std::span<const std::uint8_t> tailSpan() const { return whole ? std::span(head) : std::span(tail); }
};

bool readHeadAndTail(BoundedReader& file, std::int64_t headBytes, std::int64_t tailBytes, HeadAndTail& out)
{
    const std::int64_t size = file.size();
    if (size <= headBytes + tailBytes) {
        out.whole = true;
        return file.readExactly(0, static_cast<std::size_t>(size), out.head);
    }
    return file.readExactly(0, static_cast<std::size_t>(headBytes), out.head) &&
           file.readExactly(size - tailBytes, static_cast<std::size_t>(tailBytes), out.tail);
}

// Grows what readHeadAndTail read (not the whole film) to `headBytes` and
// `tailBytes`, reading only what it lacks.
bool growHeadAndTail(BoundedReader& file, std::int64_t headBytes, std::int64_t tailBytes, HeadAndTail& b)
{
    const std::int64_t size = file.size();
    const auto have = static_cast<std::int64_t>(b.head.size());
    const auto haveTail = static_cast<std::int64_t>(b.tail.size());
    const std::int64_t headEnd = std::min(std::max(headBytes, have), size - haveTail);
    std::vector<std::uint8_t> more;
    if (headEnd > have) {
        if (!file.readExactly(have, static_cast<std::size_t>(headEnd - have), more))
            return false;
        b.head.insert(b.head.end(), more.begin(), more.end());
    }
    const std::int64_t tailStart = std::max(std::min(size - tailBytes, size - haveTail), headEnd);
    if (tailStart < size - haveTail) {
        if (!file.readExactly(tailStart, static_cast<std::size_t>(size - haveTail - tailStart), more))
            return false;
        b.tail.insert(b.tail.begin(), more.begin(), more.end());
    }
    if (tailStart == headEnd) { // they meet: the whole film
        b.head.insert(b.head.end(), b.tail.begin(), b.tail.end());
        b.tail.clear();
        b.whole = true;
    }
    return true;
}

void takeHeaderFacts(const HeaderFacts& h, const char* container, ContainerFacts& facts)
{
    facts.container = container;
    if (!h.videoCodecId.empty()) {
        facts.videoCodecId = h.videoCodecId;
        facts.videoFourcc = fourccOfVideoCodec(h.videoCodecId);
        facts.videoTracks = 1;
        facts.width = h.width;
        facts.height = h.height;
        facts.fps = h.fps;
    }
    facts.audioTracks = std::max(h.audioStreams, 0);
    if (!h.audioCodec.empty()) {
        const AudioCodecName names = h.audioTag >= 0 ? waveFormatAudioName(static_cast<std::uint16_t>(h.audioTag))
                                                     : audioCodecName(h.audioCodec);
        facts.audioCodecId = h.audioCodec;
        facts.audioShortName = names.shortName;
        facts.audioDialogName = names.dialogName;
    }
    facts.seconds = std::max(h.seconds, 0.0);
    // The frames, as for Matroska: the running time over the frame duration.
    if (facts.videoTracks > 0 && facts.fps > 0 && facts.seconds > 0)
        facts.frames = std::llround(facts.seconds * facts.fps);
}

// Reads a film whose headers stand in its head and whose length in its
// tail, by a reader of those two.
bool readHeadAndTailFilm(BoundedReader& file, std::int64_t headBytes, std::int64_t tailBytes,
                         std::optional<HeaderFacts> (*reader)(std::span<const std::uint8_t>, std::span<const std::uint8_t>),
                         const char* container, ContainerFacts& facts)
{
    HeadAndTail b;
    if (!readHeadAndTail(file, headBytes, tailBytes, b))
        return false;
    const auto h = reader(b.head, b.tailSpan());
    if (!h)
        return false;
    takeHeaderFacts(*h, container, facts);
    return true;
}

} // namespace

bool hasTransportStreamSignature(std::span<const std::uint8_t> head)
{
    return findTsLayout(head).has_value();
}

bool readTransportStreamFilm(BoundedReader& file, ContainerFacts& facts)
{
    // A small head and tail first, which hold everything in most films;
    // then, when something is missing (the tables, the video's headers, the
    // times at either end), up to a little less than a megabyte each, so
    // that with the type decision's first bytes less than two are read.
    HeadAndTail b;
    const std::int64_t first = 192 * kKiB;
    const std::int64_t most = kTransportStreamAllowance / 2 - 32 * kKiB;
    if (!readHeadAndTail(file, first, first, b))
        return false;
    auto ts = readTransportStream(b.head, b.tailSpan());
    const bool enough = ts && ts->facts.seconds > 0 &&
                       (ts->facts.videoCodecId.empty() || (ts->facts.width > 0 && ts->facts.fps > 0));
    if (!enough && !b.whole) {
        if (!growHeadAndTail(file, most, most, b))
            return false;
        ts = readTransportStream(b.head, b.tailSpan());
    }
    if (!ts)
        return false;
    takeHeaderFacts(ts->facts, ts->packetSize == 192 ? "M2TS" : "MPEG-TS", facts);
    // MPEG-1 and MPEG-2 video are named as the MPEG scan names them.
    if (ts->mpegVideo)
        facts.codecText = "MPEG Video";
    return true;
}

bool hasAsfSignature(std::span<const std::uint8_t> head)
{
    return isAsf(head);
}

bool readAsfFilm(BoundedReader& file, ContainerFacts& facts)
{
    // The header object, and the first data packets after it for the
    // frame rate when the header gives none.
    std::vector<std::uint8_t> start;
    if (!file.readExactly(0, static_cast<std::size_t>(std::min<std::int64_t>(file.size(), 30)), start) ||
        start.size() < 30)
        return false;
    std::uint64_t headerSize = 0;
    for (int i = 7; i >= 0; --i)
        headerSize = headerSize << 8 | start[16 + std::size_t(i)];
    const std::int64_t wanted = static_cast<std::int64_t>(std::min<std::uint64_t>(headerSize, 1u << 20)) + 512 * kKiB;
    std::vector<std::uint8_t> head;
    if (!file.readExactly(0, static_cast<std::size_t>(std::min({wanted, file.size(), file.allowanceLeft()})), head))
        return false;
    const auto asf = readAsf(head);
    if (!asf)
        return false;
    takeHeaderFacts(*asf, "ASF", facts);
    return true;
}

bool hasFlvSignature(std::span<const std::uint8_t> head)
{
    return isFlv(head);
}

bool readFlvFilm(BoundedReader& file, ContainerFacts& facts)
{
    return readHeadAndTailFilm(file, 256 * kKiB, 64 * kKiB, readFlv, "FLV", facts);
}

bool hasOggSignature(std::span<const std::uint8_t> head)
{
    return isOgg(head);
}

bool readOggFilm(BoundedReader& file, ContainerFacts& facts)
{
    return readHeadAndTailFilm(file, 128 * kKiB, 256 * kKiB, readOgg, "Ogg", facts);
}
