#pragma once
// A temporary directory with a 256 MB MPEG-like stream for the scan
// benchmarks: a sequence header, then picture start codes every 4 to 20 KB
// and slice start codes every 100 to 1000 bytes, random bytes in between;
// or, when KLIPPVY_BENCH_FILM names one, a real film (such as those of
// bench/make_bench_films.sh) instead. Also an empty Codecs.dat and an empty
// Wine prefix and settings directory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/unit/scan_runner.h"
#include "platform/base/file_stream.h"
#include "test_support.h"

constexpr std::int64_t kSize = std::int64_t(256) << 20;

class BenchFilm {
public:
    BenchFilm()
    {
        std::ofstream(sandbox_.file("Codecs.dat"));
        if (const char* film = std::getenv("KLIPPVY_BENCH_FILM")) {
            path_ = film;
            size_ = static_cast<std::int64_t>(std::filesystem::file_size(path_));
            readThrough(1 << 20); // into the page cache
            return;
        }
        path_ = sandbox_.file("film.mpg");

        std::mt19937_64 rng(42);
        std::vector<std::uint8_t> b;
        b.reserve(static_cast<std::size_t>(kSize) + 4096);
        const std::uint8_t header[12] = {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x13, 0x12, 0x34, 0xE5, 0x80};
        b.insert(b.end(), header, header + 12);
        std::int64_t toPicture = 0;
        while (static_cast<std::int64_t>(b.size()) < kSize) {
            if (toPicture <= 0) {
                const std::uint8_t picture[8] = {0, 0, 1, 0x00, 0x0F, 0xFF, 0xF8, 0x00};
                b.insert(b.end(), picture, picture + 8);
                toPicture = 4096 + static_cast<std::int64_t>(rng() % 16384);
            }
            const std::uint8_t slice[4] = {0, 0, 1, static_cast<std::uint8_t>(1 + rng() % 0xAF)};
            b.insert(b.end(), slice, slice + 4);
            const std::size_t n = 100 + rng() % 900;
            for (std::size_t i = 0; i < n; i += 8) {
                const std::uint64_t r = rng();
                for (std::size_t k = 0; k < 8 && i + k < n; ++k)
                    b.push_back(static_cast<std::uint8_t>(r >> (8 * k)));
            }
            toPicture -= static_cast<std::int64_t>(n + 4);
        }
        b.resize(static_cast<std::size_t>(kSize));
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                     static_cast<std::streamsize>(b.size()));
        readThrough(1 << 20); // into the page cache
    }

    const std::string& path() const { return path_; }
    std::int64_t size() const { return size_; }
    std::string codecs() const { return sandbox_.file("Codecs.dat"); }

    std::int64_t readThrough(std::size_t chunkSize) const
    {
        platform::FileStream f(path_);
        std::vector<char> buf(chunkSize);
        std::int64_t total = 0;
        while (const std::size_t n = f.read(buf.data(), buf.size()))
            total += static_cast<std::int64_t>(n);
        return total;
    }

private:
    testsupport::Sandbox sandbox_;
    std::string path_;
    std::int64_t size_ = kSize;
};

inline BenchFilm& benchFilm()
{
    static BenchFilm f;
    return f;
}

// Scans the film once per iteration, into the window or over a host with no
// window.
template <typename Target>
void scanFilm(benchmark::State& state, Target& target)
{
    std::int32_t frames = 0;
    for (auto _ : state) {
        const MpegScan s = runMpegScan(target, benchFilm().path());
        frames = s.info.Frames;
        if constexpr (std::is_same_v<Target, TAviForm>)
            target.FilmLista.clear();
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames"] = frames;
    state.SetBytesProcessed(state.iterations() * benchFilm().size());
}
