// The AVI header reader: fixed places of the file's beginning and three
// chunk sizes, as common tools lay out an AVI. No general RIFF walk.
#include <array>
#include <cstdint>
#include <string>

#include "inspect/bytes.h"
#include "platform/file_stream.h"
#include "platform/system.h"
#include "shell/avi_form.h"

namespace {

constexpr std::size_t kHuvudStorlek = 1024;

// Places in a standard AVI (RIFF "AVI " LIST "hdrl" "avih" ...).
constexpr int kHdrlAvih = 20;        // "hdrlavih", 8 bytes
constexpr int kAvihStorlek = 28;     // size a of the "avih" chunk
constexpr int kMikrosekunder = 32;   // microseconds per frame
constexpr int kTotalaRutor = 48;     // total frames
constexpr int kStrommar = 56;        // number of streams (low byte)
constexpr int kBredd = 64;
constexpr int kHojd = 68;
constexpr int kStrlEfterAvih = 36;   // + a: size b of the first "strl" list
constexpr int kStrhEfterStrl = 56;   // + a + b: size c of the second "strh"
constexpr int kStrfEfterStrh = 68;   // + a + b + c: format tag of the second "strf"

// A place as the 32-bit signed arithmetic of the header's sizes gives it:
// the sum wraps instead of overflowing.
std::int32_t plats(std::int64_t summa)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(summa));
}

// Reads a little-endian value of `width` bytes at `place`; false when the
// place is negative or the file ends before the value does.
bool lasVarde(platform::FileStream& fil, std::int32_t place, std::size_t width, std::uint32_t& value)
{
    if (place < 0)
        return false;
    std::array<std::uint8_t, 4> b{};
    fil.seek(place);
    if (fil.read(b.data(), width) != width)
        return false;
    value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
    return true;
}

// The chain from the main header's size through the first stream list to the
// second stream's format: its audio tag, or -1 when the chain breaks off.
std::int32_t lasLjudTagg(platform::FileStream& fil)
{
    std::uint32_t v = 0;
    if (!lasVarde(fil, kAvihStorlek, 4, v))
        return -1;
    const auto a = static_cast<std::int32_t>(v);
    if (!lasVarde(fil, plats(std::int64_t(a) + kStrlEfterAvih), 4, v))
        return -1;
    const auto b = static_cast<std::int32_t>(v);
    if (!lasVarde(fil, plats(std::int64_t(a) + b + kStrhEfterStrl), 4, v))
        return -1;
    const auto c = static_cast<std::int32_t>(v);
    if (!lasVarde(fil, plats(std::int64_t(a) + b + c + kStrfEfterStrh), 2, v))
        return -1;
    return static_cast<std::int32_t>(v);
}

bool arVids(const std::uint8_t* p)
{
    const char want[] = "VIDS";
    for (int i = 0; i < 4; ++i) {
        std::uint8_t c = p[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<std::uint8_t>(c - 'a' + 'A');
        if (c != static_cast<std::uint8_t>(want[i]))
            return false;
    }
    return true;
}

std::string ljudNamn(std::int32_t tagg)
{
    switch (tagg) {
    case 0:
    case 1: return "PCM";
    case 85: return "MPEG Layer 3";
    case 353: return "DivX;-) Audio";
    case 8192: return "AC3-Digital";
    default: return "Okänt (" + std::to_string(tagg) + ")";
    }
}

} // namespace

void TAviForm::KollaAVI(const std::string& path, TFilmInfo& info)
{
    info.Codec.clear();
    info.LjudTagg = -1;
    if (!platform::fileExists(path))
        return;

    std::array<std::uint8_t, kHuvudStorlek> huvud{};
    std::size_t n = 0;
    {
        platform::FileStream fil(path);
        n = fil.read(huvud.data(), huvud.size());
        info.LjudTagg = lasLjudTagg(fil);
    }
    if (n == 0)
        return;

    const std::uint8_t* h = huvud.data();
    const int sista = static_cast<int>(n) - 8;
    for (int p = 5; p <= sista; ++p)
        if (arVids(h + p))
            info.Codec = CodecNamn(BytesTillText(h, p + 4, p + 7));

    if (BytesTillText(h, kHdrlAvih, kHdrlAvih + 7) == "hdrlavih") {
        info.Bredd = LasLE32(h, kBredd);
        info.Hojd = LasLE32(h, kHojd);
        info.Frames = LasLE32(h, kTotalaRutor);
        const auto mikrosekunder = static_cast<std::uint32_t>(LasLE32(h, kMikrosekunder));
        if (mikrosekunder == 0) {
            // No rate: nothing to divide by.
            info.Fps = 0.0;
            info.Langd = 0;
        } else {
            info.Fps = static_cast<double>(1.0L / (static_cast<long double>(mikrosekunder) / 1000000.0L));
            const auto hela = static_cast<std::int64_t>(info.Fps);
            // A rate below one frame per second truncates to 0: no length.
            info.Langd = hela == 0 ? 0 : static_cast<std::int32_t>(std::int64_t(info.Frames) / hela);
        }
        std::int8_t ljud = static_cast<std::int8_t>(static_cast<std::uint8_t>(LasLE32(h, kStrommar) & 0xFF));
        if (ljud > 0)
            --ljud;
        info.AntalLjud = ljud;
    }

    info.LjudNamn = ljudNamn(info.LjudTagg);
}
