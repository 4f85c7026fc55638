#pragma once
// The MPEG scan written as plainly as it can be: one 512-byte read per
// block, every position tested byte by byte. The tests and the fuzz target
// check the real scanner against it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "inspect/bytes.h"
#include "inspect/film_info.h"
#include "inspect/number_format.h"

namespace mpegreference {

using Bytes = std::vector<std::uint8_t>;

// What happens inside the n-th processing of pending events (from 1).
struct Event {
    int calls;
    enum { Escape, UntickCmpeg, Grows } what;
    Bytes more{};  // Grows: the bytes written to the end of the film
};

struct Outcome {
    TFilmInfo info;
    std::array<std::string, 6> row;
    std::vector<std::int64_t> feeds;   // gauge progress at each event round
    std::vector<std::string> length;     // sub-item 3 at each event round
    bool error = false;                   // the scan ended by a read error
};

// The scan step by step, one 512-byte read per block, as plainly as it can
// be written. A read error ends it like an abort and is reported. Pending
// events are processed after every `rounds`-th block.
inline Outcome reference(Bytes data, bool cmpeg, std::vector<Event> events = {}, std::int64_t error = -1,
                       int rounds = 1)
{
    static const double rates[16] = {0, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 0, 0, 0, 0, 0, 0, 0};
    const auto valid = [](int v, int multiple) { return v >= 16 && v <= 2048 && v % multiple == 0; };

    Outcome u;
    TFilmInfo& info = u.info;
    u.row = {"-", "Kollar...", "", "", "", ""};
    bool abort = false;
    info.Codec = "Okänd";
    info.Frames = 0;
    bool found = false;
    int calls = 0;
    int read = 0; // blocks read
    std::int64_t pos = 0;
    std::uint8_t block[512];
    int got;
    do {
        got = static_cast<int>(std::min<std::int64_t>(512, static_cast<std::int64_t>(data.size()) - pos));
        if (error >= 0 && pos <= error && error < pos + got) {
            u.error = true;
            break;
        }
        if (got > 0)
            std::memcpy(block, data.data() + pos, static_cast<std::size_t>(got));
        pos += got;
        const std::int64_t feeds = pos;
        if (got >= 7) {
            int p = 0;
            while (p < got - 12) {
                int step = 0;
                const std::uint32_t code = LasBE32(block, p);
                if (code == 0x1B3 && !found) {
                    if (block[p + 10] & 0x20) {
                        info.Bredd = block[p + 4] * 16 + (block[p + 5] >> 4);
                        info.Hojd = (block[p + 5] & 0x0F) * 256 + block[p + 6];
                        if (valid(info.Bredd, 16) && valid(info.Hojd, 8)) {
                            info.Fps = rates[block[p + 7] & 0x0F];
                            if (info.Fps != 0) {
                                info.Codec = "MPEG Video";
                                u.row[1] = "MPEG Video";
                                u.row[2] = std::to_string(info.Bredd) + " X " + std::to_string(info.Hojd);
                                u.row[4] = FormatFps(info.Fps);
                                u.row[3] = "Kollar...";
                                found = true;
                                step += 12;
                            }
                        } else {
                            info.Bredd = 0;
                            info.Hojd = 0;
                        }
                    }
                } else if (code == 0x100) {
                    info.Frames++;
                    step += 8;
                }
                if (step != 0)
                    p += step;
                else if (block[p + 2] != 0)
                    p += 3;
                else
                    p += 1;
                if (abort || (found && !cmpeg))
                    break;
            }
            if (abort)
                break;
            if (found && !cmpeg)
                break;
            if (found) {
                info.Langd = static_cast<std::int32_t>(info.Frames / info.Fps);
                if (u.row[3] != SekTillTid(info.Langd))
                    u.row[3] = SekTillTid(info.Langd);
            }
        }
        if (++read % rounds == 0) {
            ++calls;
            for (const Event& h : events) {
                if (h.calls != calls)
                    continue;
                if (h.what == Event::Escape)
                    abort = true;
                else if (h.what == Event::UntickCmpeg)
                    cmpeg = false;
                else
                    data.insert(data.end(), h.more.begin(), h.more.end());
            }
            u.feeds.push_back(feeds);
            u.length.push_back(u.row[3]);
        }
        if (got == 512 && block[509] == 0 && block[510] == 0 && block[511] == 0)
            pos -= 3;
    } while (got != 0);

    if (found && !abort && !u.error) {
        info.Langd = static_cast<std::int32_t>(info.Frames / info.Fps);
        u.row[3] = "";
    }
    if (abort || u.error) {
        if (!found)
            info.Codec = "Okänd [Avbruten kontroll]";
        u.row[3] = "Avbruten";
        info.Langd = 0;
    }
    if (u.error)
        u.row[1] = info.Codec;
    return u;
}


} // namespace mpegreference
