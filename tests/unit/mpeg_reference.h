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

namespace mpegreferens {

using Bytes = std::vector<std::uint8_t>;

// What happens inside the n-th processing of pending events (from 1).
struct Handelse {
    int anrop;
    enum { Escape, AvmarkeraCmpeg, Vaxer } vad;
    Bytes mer{};  // Vaxer: the bytes written to the end of the film
};

struct Utfall {
    TFilmInfo info;
    std::array<std::string, 6> rad;
    std::vector<std::int64_t> matare;   // gauge progress at each event round
    std::vector<std::string> langd;     // sub-item 3 at each event round
    bool fel = false;                   // the scan ended by a read error
};

// The scan step by step, one 512-byte read per block, as plainly as it can
// be written. A read error ends it like an abort and is reported. Pending
// events are processed after every `rundor`-th block.
inline Utfall referens(Bytes data, bool cmpeg, std::vector<Handelse> handelser = {}, std::int64_t fel = -1,
                       int rundor = 1)
{
    static const double frekvens[16] = {0, 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 0, 0, 0, 0, 0, 0, 0};
    const auto giltig = [](int v, int multipel) { return v >= 16 && v <= 2048 && v % multipel == 0; };

    Utfall u;
    TFilmInfo& info = u.info;
    u.rad = {"-", "Kollar...", "", "", "", ""};
    bool avbryt = false;
    info.Codec = "Okänd";
    info.Frames = 0;
    bool hittad = false;
    int anrop = 0;
    int lasta = 0; // blocks read
    std::int64_t pos = 0;
    std::uint8_t block[512];
    int got;
    do {
        got = static_cast<int>(std::min<std::int64_t>(512, static_cast<std::int64_t>(data.size()) - pos));
        if (fel >= 0 && pos <= fel && fel < pos + got) {
            u.fel = true;
            break;
        }
        if (got > 0)
            std::memcpy(block, data.data() + pos, static_cast<std::size_t>(got));
        pos += got;
        const std::int64_t matare = pos;
        if (got >= 7) {
            int p = 0;
            while (p < got - 12) {
                int step = 0;
                const std::uint32_t code = LasBE32(block, p);
                if (code == 0x1B3 && !hittad) {
                    if (block[p + 10] & 0x20) {
                        info.Bredd = block[p + 4] * 16 + (block[p + 5] >> 4);
                        info.Hojd = (block[p + 5] & 0x0F) * 256 + block[p + 6];
                        if (giltig(info.Bredd, 16) && giltig(info.Hojd, 8)) {
                            info.Fps = frekvens[block[p + 7] & 0x0F];
                            if (info.Fps != 0) {
                                info.Codec = "MPEG Video";
                                u.rad[1] = "MPEG Video";
                                u.rad[2] = std::to_string(info.Bredd) + " X " + std::to_string(info.Hojd);
                                u.rad[4] = FormatFps(info.Fps);
                                u.rad[3] = "Kollar...";
                                hittad = true;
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
                if (avbryt || (hittad && !cmpeg))
                    break;
            }
            if (avbryt)
                break;
            if (hittad && !cmpeg)
                break;
            if (hittad) {
                info.Langd = static_cast<std::int32_t>(info.Frames / info.Fps);
                if (u.rad[3] != SekTillTid(info.Langd))
                    u.rad[3] = SekTillTid(info.Langd);
            }
        }
        if (++lasta % rundor == 0) {
            ++anrop;
            for (const Handelse& h : handelser) {
                if (h.anrop != anrop)
                    continue;
                if (h.vad == Handelse::Escape)
                    avbryt = true;
                else if (h.vad == Handelse::AvmarkeraCmpeg)
                    cmpeg = false;
                else
                    data.insert(data.end(), h.mer.begin(), h.mer.end());
            }
            u.matare.push_back(matare);
            u.langd.push_back(u.rad[3]);
        }
        if (got == 512 && block[509] == 0 && block[510] == 0 && block[511] == 0)
            pos -= 3;
    } while (got != 0);

    if (hittad && !avbryt && !u.fel) {
        info.Langd = static_cast<std::int32_t>(info.Frames / info.Fps);
        u.rad[3] = "";
    }
    if (avbryt || u.fel) {
        if (!hittad)
            info.Codec = "Okänd [Avbruten kontroll]";
        u.rad[3] = "Avbruten";
        info.Langd = 0;
    }
    if (u.fel)
        u.rad[1] = info.Codec;
    return u;
}


} // namespace mpegreferens
