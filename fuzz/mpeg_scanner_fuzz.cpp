// The MPEG scan on any file, with no window, against the scan done literally
// (tests/unit/mpeg_reference.h), with each build of the start-code search.
// Sometimes Escape arrives at a chosen round of event processing, rounds
// come only after every third or sixty-fourth block, the file is read in
// small pieces or in small chunks (and pieces of them) on helper threads,
// or the file shrinks or grows while it is scanned.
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
#include "inspect/mpeg_block_walk.h"
#include "inspect/mpeg_scanner.h"
#include "inspect/number_format.h"
#include "mpeg_reference.h"
#include "scan_runner.h"

using fuzzsupport::workDir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::uint8_t flags = data[0];
    const int round = 1 + data[1];
    const std::size_t length = static_cast<std::size_t>(data[2]) * 97;
    const std::uint8_t* file = data + 3;
    const std::size_t fileSize = size - 3;

    const bool cmpeg = !(flags & 1);
    const bool escape = flags & 2;
    const int change = (flags >> 2) & 3;  // 1: truncated, 2: appended to, at the round
    RecordingScanHost host;
    host.wholeFile = cmpeg;
    MpegScanSettings& settings = host.settings;
    const std::size_t pieces[8] = {0, 512, 513, 1000, 1024, 1536, 4096, 0};
    if (pieces[(flags >> 4) & 7] != 0)
        settings.readSize = pieces[(flags >> 4) & 7];
    const int rounds = (flags & 0x80) ? ((data[2] & 1) ? 64 : 3) : 1;
    settings.eventRoundsEvery = static_cast<std::size_t>(rounds);
    static const std::vector<mpegscan::Search> searches = mpegscan::availableSearches();
    settings.search = searches[(data[1] ^ data[2]) % searches.size()];
    // Read on the scan's thread alone, or on helper threads in small chunks
    // read in pieces of their own size or smaller.
    const struct {
        unsigned helpers;
        std::size_t chunk;
        std::size_t piece;
    } helpers[4] = {{0, 0, 0}, {1, 512, 0}, {2, 1000, 512}, {3, 4096, 700}};
    const auto& h = helpers[(data[1] + data[2]) % 4];
    settings = helperSettings(settings, h.helpers, h.chunk, h.piece);

    const std::string path = workDir().file("film.mpg");
    fuzzsupport::writeFile(path, {reinterpret_cast<const char*>(file), fileSize});

    if (escape)
        host.atRound(round, [&host] { host.pressEscape(); });
    if (change == 1)
        host.atRound(round, [&] { FUZZ_CHECK(::truncate(path.c_str(), static_cast<off_t>(length)) == 0); });
    std::vector<std::uint8_t> more(length, 0);
    for (std::size_t i = 0; fileSize != 0 && i < more.size(); ++i)
        more[i] = file[i % fileSize];
    if (change == 2)
        host.atRound(round, [&] {
            FILE* out = std::fopen(path.c_str(), "ab");
            FUZZ_CHECK(out != nullptr);
            std::fwrite(more.data(), 1, more.size(), out);
            std::fclose(out);
        });

    const MpegScan s = runMpegScan(host, path);

    // The scan ended once, whatever happened, and left nothing pending.
    FUZZ_CHECK(host.starts == 1 && host.ends == 1);
    FUZZ_CHECK(!host.abortable && !host.abort);
    FUZZ_CHECK(host.position == 0 && !host.showsProgress);
    FUZZ_CHECK(s.info.Codec == "Okänd" || s.info.Codec == "MPEG Video" || s.info.Codec == "Okänd [Avbruten kontroll]");
    FUZZ_CHECK(s.info.Langd >= 0 && s.info.Frames >= 0);

    // A film that is cut short is read ahead of the cut; one that grows is
    // read as 512-byte reads would read it.
    if (change != 1) {
        std::vector<mpegreference::Event> events;
        if (escape)
            events.push_back({round, mpegreference::Event::Escape});
        if (change == 2)
            events.push_back({round, mpegreference::Event::Grows, more});
        const mpegreference::Outcome e =
            mpegreference::reference(mpegreference::Bytes(file, file + fileSize), cmpeg, events, -1, rounds);
        FUZZ_CHECK(s.info.Codec == e.info.Codec);
        FUZZ_CHECK(s.info.Bredd == e.info.Bredd && s.info.Hojd == e.info.Hojd);
        FUZZ_CHECK(s.info.Fps == e.info.Fps);
        FUZZ_CHECK(s.info.Frames == e.info.Frames);
        FUZZ_CHECK(s.info.Langd == e.info.Langd);
        for (std::size_t k = 0; k < 6; ++k)
            FUZZ_CHECK(s.subItems[k] == e.row[k]);
        FUZZ_CHECK(host.rounds == static_cast<int>(e.feeds.size()));
        FUZZ_CHECK(host.size == static_cast<std::int64_t>(fileSize));
    }
    return 0;
}
