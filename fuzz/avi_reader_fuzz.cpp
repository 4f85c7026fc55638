// The AVI header reader on any file, with no window, against a plain in-memory reading of the
// same places.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "catalogue/codec_catalogue.h"
#include "fuzz_support.h"
#include "inspect/avi_reader.h"
#include "inspect/bytes.h"
#include "platform/base/ini_file.h"

namespace {

using fuzzsupport::workDir;

// Built on the first call and kept for the whole process, so later inputs don't pay for it. The
// CatalogueLookup in the fuzz entry is made over this object. The sections mix upper and lower
// case, and "vids" has no Desc.
const CodecCatalogue& catalogue()
{
    static const CodecCatalogue built = [] {
        const std::string path = workDir().file("Codecs.dat");
        fuzzsupport::writeFile(path, "[XVID]\nDesc=XviD\n[divx]\nDesc=DivX\n[MJPG]\nDesc=Motion JPEG\n[vids]\n");
        CodecCatalogue c;
        buildCatalogue(c, platform::IniFile(path));
        return c;
    }();
    return built;
}

// Reads width bytes as a little-endian number, from the highest byte down: 10 02 00 00 gives 0x210
// = 528. A read past the end returns 0 with ok false; ok is overwritten by each call, so it must
// be tested before the next one.
std::uint32_t le(const std::uint8_t* d, std::size_t size, std::size_t place, int width, bool& ok)
{
    ok = place + static_cast<std::size_t>(width) <= size;
    std::uint32_t v = 0;
    for (int i = width - 1; ok && i >= 0; --i)
        v = v << 8 | d[place + static_cast<std::size_t>(i)];
    return v;
}

// The audio tag at the end of the size chain, in 32-bit wrapping places;
// a negative place or a short read ends the chain with -1.
std::int32_t expectedTag(const std::uint8_t* d, std::size_t size)
{
    // With a = 56, b = 116 and c = 56 the places read are 28, 92, 228 and 296, the last holding
    // the tag.
    bool ok = false;
    const auto a = static_cast<std::int32_t>(le(d, size, 28, 4, ok));
    if (!ok)
        return -1;
    // The sum is made unsigned because signed overflow is undefined. For a = 0x7fffffff it gives
    // 0x80000023, negative as a 32-bit place, and the chain ends.
    std::int32_t place = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + 36u);
    if (place < 0)
        return -1;
    const auto b = static_cast<std::int32_t>(le(d, size, static_cast<std::size_t>(place), 4, ok));
    if (!ok)
        return -1;
    place = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b) + 56u);
    if (place < 0)
        return -1;
    const auto c = static_cast<std::int32_t>(le(d, size, static_cast<std::size_t>(place), 4, ok));
    if (!ok)
        return -1;
    place = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b) +
                                      static_cast<std::uint32_t>(c) + 68u);
    if (place < 0)
        return -1;
    // Two bytes give 0 to 65535, so a tag that was read can't be mistaken for -1.
    const auto tag = static_cast<std::int32_t>(le(d, size, static_cast<std::size_t>(place), 2, ok));
    return ok ? tag : -1;
}

// The total of an OpenDML header: "dmlh" (its first value, when not 0)
// inside the first LIST "odml" among the children of LIST "hdrl", each walk
// bounded by its list, at most 64 chunks each, pad bytes after odd sizes.
std::int64_t expectedOpenDmlFrames(const std::uint8_t* d, std::size_t size)
{
    bool ok = false;
    const std::uint32_t hdrl = le(d, size, 16, 4, ok);
    if (!ok)
        return -1;
    // 64-bit places keep chunk sizes near 4 GiB from wrapping round to an earlier place, which
    // would break the bounds below.
    const std::uint64_t hdrlEnd = 20ull + hdrl;
    const auto text = [&](std::uint64_t place, const char* want) {
        // A name that would run past the input counts as no match, so memcmp stays inside the
        // data.
        return place + 4 <= size && std::memcmp(d + place, want, 4) == 0;
    };
    std::uint64_t place = 24;
    for (int n = 0; n < 64 && place + 8 <= hdrlEnd; ++n) {
        const std::uint32_t chunk = le(d, size, static_cast<std::size_t>(place + 4), 4, ok);
        if (!ok)
            return -1;
        if (place + 12 <= size && text(place, "LIST") && text(place + 8, "odml")) {
            // The inner list can't reach beyond its parent: a size that claims more is cut to
            // hdrlEnd. The pad term rounds up, so size 5 occupies 6 bytes.
            const std::uint64_t odmlEnd = std::min<std::uint64_t>(place + 8 + chunk + (chunk & 1), hdrlEnd);
            std::uint64_t at = place + 12;
            // Twelve bytes are the chunk's name, its size and the four-byte value, the least a
            // usable "dmlh" needs.
            for (int m = 0; m < 64 && at + 12 <= odmlEnd; ++m) {
                if (at + 12 > size)
                    return -1;
                const std::uint32_t inner = le(d, size, static_cast<std::size_t>(at + 4), 4, ok);
                if (text(at, "dmlh") && inner >= 4) {
                    const std::uint32_t total = le(d, size, static_cast<std::size_t>(at + 8), 4, ok);
                    // A total of 0 is reported like a missing one, which sends the caller back to
                    // the frame count at offset 48.
                    return total != 0 ? std::int64_t(total) : -1;
                }
                at += 8ull + inner + (inner & 1);
            }
            // The first "odml" list decides; a later one isn't searched.
            return -1;
        }
        place += 8ull + chunk + (chunk & 1);
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CatalogueLookup codecs(catalogue());
    const std::string path = workDir().file("film.avi");
    fuzzsupport::writeFile(path, {reinterpret_cast<const char*>(data), size});

    TFilmInfo start;
    // Each number starts at its own negative value, so a field the reader leaves alone, or fills
    // from the wrong place, shows up in the comparisons below.
    start.FilNamn = path;
    start.Bredd = -11;
    start.Hojd = -12;
    start.Frames = -13;
    start.Langd = -14;
    start.Fps = -15.0;
    start.AntalLjud = -16;
    start.LjudNamn = "unchanged";
    TFilmInfo info = start;
    readAviHeader(path, info, codecs);

    // Checked before the empty case is split off, as the chain has an answer for any size: with no
    // bytes it is -1.
    FUZZ_CHECK(info.LjudTagg == expectedTag(data, size));
    if (size == 0) {
        FUZZ_CHECK(info.Codec.empty() && info.LjudNamn == start.LjudNamn && info.Bredd == start.Bredd);
        return 0;
    }

    // Bytes beyond a short input stay zero, so the fixed offsets below can be read without a size
    // test, and a film cut before offset 64 is expected to have width 0.
    std::uint8_t head[1024] = {};
    const std::size_t n = size < sizeof head ? size : sizeof head;
    std::memcpy(head, data, n);
    std::string codec;
    // The upper bound leaves room for the marker and the four bytes after it: p + 7 is at most n -
    // 1. Inputs under 13 bytes give no pass. There is no break, so the last marker wins.
    for (int p = 5; p <= static_cast<int>(n) - 8; ++p) {
        char up[4];
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>(head[p + i]);
            up[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (std::memcmp(up, "VIDS", 4) == 0)
            codec = codecs.codecName(BytesTillText(head, p + 4, p + 7));
    }
    FUZZ_CHECK(info.Codec == codec);

    if (std::memcmp(head + 20, "hdrlavih", 8) == 0) {
        FUZZ_CHECK(info.Bredd == LasLE32(head, 64) && info.Hojd == LasLE32(head, 68));
        const std::int64_t openDml = expectedOpenDmlFrames(data, size);
        FUZZ_CHECK(info.Frames == (openDml >= 0 ? static_cast<std::int32_t>(openDml) : LasLE32(head, 48)));
        // The byte is taken as signed and lowered by one only when positive: 2 gives 1, 0 stays 0,
        // and 0x80 stays -128.
        std::int8_t audio = static_cast<std::int8_t>(head[56]);
        if (audio > 0)
            --audio;
        FUZZ_CHECK(info.AntalLjud == audio);
        const auto us = static_cast<std::uint32_t>(LasLE32(head, 32));
        FUZZ_CHECK(info.Fps >= 0.0 && (us != 0 || info.Fps == 0.0));
        // Exact equality holds only if both sides divide in long double and narrow to double once.
        // 40000 microseconds per frame gives 25 frames per second.
        FUZZ_CHECK(us == 0 || info.Fps == static_cast<double>(1.0L / (static_cast<long double>(us) / 1000000.0L)));
        // The length divides by the rate with its fraction dropped: 300 frames at 29.97 give 300 /
        // 29 = 10 seconds. More than 1,000,000 microseconds per frame gives a whole rate of 0, and
        // the length must then be 0.
        const auto whole = static_cast<std::int64_t>(info.Fps);
        FUZZ_CHECK(info.Langd == (whole == 0 ? 0 : static_cast<std::int32_t>(std::int64_t(info.Frames) / whole)));
    } else {
        // Without the "hdrlavih" marker these fields must still hold their starting values.
        FUZZ_CHECK(info.Bredd == start.Bredd && info.Hojd == start.Hojd && info.Frames == start.Frames &&
                   info.Langd == start.Langd && info.Fps == start.Fps && info.AntalLjud == start.AntalLjud);
    }
    FUZZ_CHECK(!info.LjudNamn.empty() && info.LjudNamn != start.LjudNamn);
    // The list row of the file check formats whatever came out.
    (void)SekTillTid(info.Langd);
    return 0;
}
