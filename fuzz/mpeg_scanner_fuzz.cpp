// TAviForm::KollaMPEG on any file, against the scan done literally: one
// 512-byte read per block, each position tested byte by byte. Sometimes
// Escape arrives at a chosen round of event processing, the file is read in
// small pieces, or the file shrinks or grows while it is scanned.
//
// Input: byte 0 flags, byte 1 the event round, byte 2 a length; the rest is
// the file.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_support.h"
#include "inspect/bytes.h"
#include "inspect/mpeg_scanner.h"
#include "inspect/number_format.h"
#include "inspect/scan_runner.h"
#include "platform/headless/headless.h"
#include "shell/avi_form.h"

namespace {

using fuzzsupport::workDir;

TAviForm& form()
{
    static std::unique_ptr<TAviForm> f = [] {
        const std::string codecs = workDir().file("Codecs.dat");
        fuzzsupport::writeFile(codecs, "");
        return std::make_unique<TAviForm>(codecs);
    }();
    return *f;
}

struct Expected {
    std::string codec = "Okänd";
    std::int32_t bredd = 0, hojd = 0, frames = 0, langd = 0;
    double fps = 0.0;
    std::string sub[6] = {"-", "Kollar...", "", "", "", ""};
    int calls = 0;
};

Expected scanLiterally(const std::uint8_t* file, std::size_t size, bool cmpeg, int escapeAt)
{
    Expected e;
    bool hittad = false;
    bool avbryt = false;
    std::size_t pos = 0;
    std::uint8_t b[512];
    for (;;) {
        const int got = static_cast<int>(std::min<std::size_t>(512, size - pos));
        std::memcpy(b, file + pos, static_cast<std::size_t>(got));
        pos += static_cast<std::size_t>(got);
        if (got >= 7) {
            int p = 0;
            while (p < got - 12) {
                int step = 0;
                const std::uint32_t code = LasBE32(b, p);
                if (code == 0x1B3 && !hittad) {
                    if (b[p + 10] & 0x20) {
                        e.bredd = b[p + 4] * 16 + (b[p + 5] >> 4);
                        e.hojd = (b[p + 5] & 0x0F) * 256 + b[p + 6];
                        if (GiltigStorlek(e.bredd, e.hojd) == 3) {
                            e.fps = Bildfrekvens(b[p + 7] & 0x0F);
                            if (e.fps != 0) {
                                e.codec = "MPEG Video";
                                e.sub[1] = "MPEG Video";
                                e.sub[2] = std::to_string(e.bredd) + " X " + std::to_string(e.hojd);
                                e.sub[4] = FormatFps(e.fps);
                                e.sub[3] = "Kollar...";
                                hittad = true;
                                step += 12;
                            }
                        } else {
                            e.bredd = 0;
                            e.hojd = 0;
                        }
                    }
                } else if (code == 0x100) {
                    ++e.frames;
                    step += 8;
                }
                if (step != 0)
                    p += step;
                else if (b[p + 2] != 0)
                    p += 3;
                else
                    p += 1;
                if (avbryt || (hittad && !cmpeg))
                    break;
            }
            if (avbryt || (hittad && !cmpeg))
                break;
            if (hittad) {
                e.langd = static_cast<std::int32_t>(e.frames / e.fps);
                e.sub[3] = SekTillTid(e.langd);
            }
        }
        if (++e.calls == escapeAt)
            avbryt = true;
        if (got == 512 && b[509] == 0 && b[510] == 0 && b[511] == 0)
            pos -= 3;
        if (got == 0)
            break;
    }
    if (hittad && !avbryt) {
        e.langd = static_cast<std::int32_t>(e.frames / e.fps);
        e.sub[3] = "";
    }
    if (avbryt) {
        if (!hittad)
            e.codec = "Okänd [Avbruten kontroll]";
        e.sub[3] = "Avbruten";
        e.langd = 0;
    }
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    TAviForm& f = form();
    const std::uint8_t flags = data[0];
    const int round = 1 + data[1];
    const std::size_t length = static_cast<std::size_t>(data[2]) * 97;
    const std::uint8_t* file = data + 3;
    const std::size_t fileSize = size - 3;

    const bool cmpeg = !(flags & 1);
    const bool escape = flags & 2;
    const int change = (flags >> 2) & 3;  // 1: truncated, 2: appended to, at the round
    const std::size_t pieces[8] = {0, 512, 513, 1000, 1024, 1536, 4096, 0};
    setMpegReadSizeForTesting(pieces[(flags >> 4) & 7]);

    platform::headless::reset();
    f.FilmLista.clear();
    f.CMPEG.setChecked(cmpeg);
    f.setCaption("Klippvy 0.2 [1/1]");
    const std::string path = workDir().file("film.mpg");
    fuzzsupport::writeFile(path, {reinterpret_cast<const char*>(file), fileSize});

    if (escape)
        platform::headless::atProcessMessagesCall(round, [&f] { f.FormKeyDown(platform::keys::Escape); });
    if (change == 1)
        platform::headless::atProcessMessagesCall(round, [&] { FUZZ_CHECK(::truncate(path.c_str(), static_cast<off_t>(length)) == 0); });
    if (change == 2)
        platform::headless::atProcessMessagesCall(round, [&] {
            std::vector<std::uint8_t> more(length, 0);
            for (std::size_t i = 0; fileSize != 0 && i < more.size(); ++i)
                more[i] = file[i % fileSize];
            FILE* out = std::fopen(path.c_str(), "ab");
            FUZZ_CHECK(out != nullptr);
            std::fwrite(more.data(), 1, more.size(), out);
            std::fclose(out);
        });

    const MpegSkanning s = KorMpegSkanning(f, path);

    // The window is back at rest whatever happened.
    FUZZ_CHECK(!f.Avbrytbar && !f.Avbryt);
    FUZZ_CHECK(f.caption() == "Klippvy 0.2 [1/1]");
    FUZZ_CHECK(f.Status.progress() == 0 && !f.Status.showText());
    FUZZ_CHECK(f.FilmLista.subItemCount(s.row) == 6);
    FUZZ_CHECK(s.info.Codec == "Okänd" || s.info.Codec == "MPEG Video" || s.info.Codec == "Okänd [Avbruten kontroll]");
    FUZZ_CHECK(s.info.Langd >= 0 && s.info.Frames >= 0);

    if (change == 0) {
        const Expected e = scanLiterally(file, fileSize, cmpeg, escape ? round : 0);
        FUZZ_CHECK(s.info.Codec == e.codec);
        FUZZ_CHECK(s.info.Bredd == e.bredd && s.info.Hojd == e.hojd);
        FUZZ_CHECK(s.info.Fps == e.fps);
        FUZZ_CHECK(s.info.Frames == e.frames);
        FUZZ_CHECK(s.info.Langd == e.langd);
        for (int k = 0; k < 6; ++k)
            FUZZ_CHECK(s.underposter[static_cast<std::size_t>(k)] == e.sub[k]);
        FUZZ_CHECK(platform::headless::processMessagesCalls() == e.calls);
        if (fileSize != 0)
            FUZZ_CHECK(f.Status.maxValue() == static_cast<std::int64_t>(fileSize));
    }
    setMpegReadSizeForTesting(0);
    return 0;
}
