// The AVI header reader: fixed places of the file's beginning and three
// chunk sizes, as common tools lay out an AVI, and the OpenDML header among
// the header lists for the frame count of a film over 1 GB. No general RIFF
// walk.
#include "inspect/avi_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "inspect/audio_names.h"
#include "inspect/bytes.h"
#include "platform/base/ascii_case.h"
#include "platform/base/file_stream.h"
#include "platform/system/system.h"

namespace {

constexpr std::size_t kHeadSize = 1024;

// Places in a standard AVI (RIFF "AVI " LIST "hdrl" "avih" ...).
constexpr int kHdrlAvihPlace = 20;    // "hdrlavih", 8 bytes
constexpr int kAvihSizePlace = 28;    // size a of the "avih" chunk
constexpr int kMicrosecondsPlace = 32; // microseconds per frame
constexpr int kTotalFramesPlace = 48; // total frames
constexpr int kStreamsPlace = 56;     // number of streams (low byte)
constexpr int kWidthPlace = 64;
constexpr int kHeightPlace = 68;
constexpr int kStrlAfterAvih = 36;    // + a: size b of the first "strl" list
constexpr int kStrhAfterStrl = 56;    // + a + b: size c of the second "strh"
constexpr int kStrfAfterStrh = 68;    // + a + b + c: format tag of the second "strf"

bool hasMainHeader(const std::uint8_t* head)
{
    return BytesTillText(head, kHdrlAvihPlace, kHdrlAvihPlace + 7) == "hdrlavih";
}

// A place as the 32-bit signed arithmetic of the header's sizes gives it:
// the sum wraps instead of overflowing.
std::int32_t placeOf(std::int64_t sum)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
}

// Reads a little-endian value of `width` bytes at `place`; false when the
// place is negative or the file ends before the value does.
bool readValue(platform::FileStream& file, std::int32_t place, std::size_t width, std::uint32_t& value)
{
    if (place < 0)
        return false;
    std::array<std::uint8_t, 4> b{};
    file.seek(place);
    if (file.read(b.data(), width) != width)
        return false;
    value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
    return true;
}

// The chain from the main header's size through the first stream list to the
// second stream's format: its audio tag, or -1 when the chain breaks off.
std::int32_t readAudioTag(platform::FileStream& file)
{
    std::uint32_t v = 0;
    if (!readValue(file, kAvihSizePlace, 4, v))
        return -1;
    const auto a = static_cast<std::int32_t>(v);
    if (!readValue(file, placeOf(std::int64_t(a) + kStrlAfterAvih), 4, v))
        return -1;
    const auto b = static_cast<std::int32_t>(v);
    if (!readValue(file, placeOf(std::int64_t(a) + b + kStrhAfterStrl), 4, v))
        return -1;
    const auto c = static_cast<std::int32_t>(v);
    if (!readValue(file, placeOf(std::int64_t(a) + b + c + kStrfAfterStrh), 2, v))
        return -1;
    return static_cast<std::int32_t>(v);
}

// The total frame count of an OpenDML extended header ("dmlh" in LIST
// "odml" among the children of LIST "hdrl"): the main header's count covers
// only the first RIFF part of a film over 1 GB. Empty when there is no such
// header or it gives no count. The walk is bounded, as the sizes come from
// the file.
constexpr int kMaxHeaderChunks = 64;
constexpr std::int64_t kHdrlSizePlace = 16;
constexpr std::int64_t kHdrlChildren = 24;

// A chunk's identifier and size, and the four bytes that follow them (a
// list's type, or the first value of a chunk's data).
struct ChunkStart {
    std::string id;
    std::uint32_t size = 0;
    std::array<std::uint8_t, 4> first{};
    bool hasFirst = false;

    std::string firstAsText() const { return hasFirst ? BytesTillText(first.data(), 0, 3) : std::string(); }
};

bool readChunkStart(platform::FileStream& file, std::int64_t place, ChunkStart& chunk)
{
    std::array<std::uint8_t, 12> b{};
    file.seek(place);
    const std::size_t got = file.read(b.data(), b.size());
    if (got < 8)
        return false;
    chunk.id = BytesTillText(b.data(), 0, 3);
    chunk.size = static_cast<std::uint32_t>(LasLE32(b.data(), 4));
    chunk.hasFirst = got == b.size();
    std::copy(b.begin() + 8, b.end(), chunk.first.begin());
    return true;
}

std::int64_t nextChunk(std::int64_t place, std::uint32_t size)
{
    return place + 8 + size + (size & 1);
}

std::optional<std::uint32_t> readOpenDmlFrames(platform::FileStream& file, std::uint32_t hdrlSize)
{
    const std::int64_t hdrlEnd = kHdrlSizePlace + 4 + std::int64_t(hdrlSize);
    ChunkStart chunk;
    for (std::int64_t place = kHdrlChildren, n = 0; n < kMaxHeaderChunks && place + 8 <= hdrlEnd;
         ++n, place = nextChunk(place, chunk.size)) {
        if (!readChunkStart(file, place, chunk))
            return std::nullopt;
        if (chunk.id != "LIST" || chunk.firstAsText() != "odml")
            continue;
        const std::int64_t odmlEnd = std::min(nextChunk(place, chunk.size), hdrlEnd);
        ChunkStart inner;
        for (std::int64_t at = place + 12, m = 0; m < kMaxHeaderChunks && at + 12 <= odmlEnd;
             ++m, at = nextChunk(at, inner.size)) {
            if (!readChunkStart(file, at, inner) || !inner.hasFirst)
                return std::nullopt;
            if (inner.id == "dmlh" && inner.size >= 4) {
                const auto frames = static_cast<std::uint32_t>(LasLE32(inner.first.data(), 0));
                return frames != 0 ? std::optional<std::uint32_t>(frames) : std::nullopt;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool isVids(const std::uint8_t* p)
{
    return platform::equalsIgnoringAsciiCase(std::string_view(reinterpret_cast<const char*>(p), 4), "VIDS");
}

} // namespace

void readAviHeader(const std::string& path, TFilmInfo& info, const CodecLookup& codecs)
{
    info.Codec.clear();
    info.LjudTagg = -1;
    if (!platform::fileExists(path))
        return;
    platform::FileStream file(path);
    readAviHeader(file, info, codecs);
}

void readAviHeader(platform::FileStream& file, TFilmInfo& info, const CodecLookup& codecs)
{
    info.Codec.clear();
    info.LjudTagg = -1;

    std::array<std::uint8_t, kHeadSize> head{};
    file.seek(0);
    const std::size_t n = file.read(head.data(), head.size());
    info.LjudTagg = readAudioTag(file);
    std::optional<std::uint32_t> openDmlFrames;
    if (hasMainHeader(head.data()))
        openDmlFrames = readOpenDmlFrames(file, static_cast<std::uint32_t>(LasLE32(head.data(), kHdrlSizePlace)));
    if (n == 0)
        return;

    const std::uint8_t* h = head.data();
    const int last = static_cast<int>(n) - 8;
    for (int p = 5; p <= last; ++p)
        if (isVids(h + p))
            info.Codec = codecs.codecName(BytesTillText(h, p + 4, p + 7));

    if (hasMainHeader(h)) {
        info.Bredd = LasLE32(h, kWidthPlace);
        info.Hojd = LasLE32(h, kHeightPlace);
        info.Frames = openDmlFrames ? static_cast<std::int32_t>(*openDmlFrames) : LasLE32(h, kTotalFramesPlace);
        const auto microseconds = static_cast<std::uint32_t>(LasLE32(h, kMicrosecondsPlace));
        if (microseconds == 0) {
            // No rate: nothing to divide by.
            info.Fps = 0.0;
            info.Langd = 0;
        } else {
            info.Fps = static_cast<double>(1.0L / (static_cast<long double>(microseconds) / 1000000.0L));
            const auto whole = static_cast<std::int64_t>(info.Fps);
            // A rate below one frame per second truncates to 0: no length.
            info.Langd = whole == 0 ? 0 : static_cast<std::int32_t>(std::int64_t(info.Frames) / whole);
        }
        std::int8_t audio = static_cast<std::int8_t>(static_cast<std::uint8_t>(LasLE32(h, kStreamsPlace) & 0xFF));
        if (audio > 0)
            --audio;
        info.AntalLjud = audio;
    }

    info.LjudNamn = aviAudioName(info.LjudTagg);
}
