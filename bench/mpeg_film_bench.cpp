// The MPEG scan of real films made by bench/make_bench_films.sh (in
// build/bench-films, or the directory in KLIPPVY_BENCH_FILMS), each in the
// page cache: the scan alone (no window), in GB/s, and its speed as a
// fraction of a plain read of the same file in 1 MiB pieces, timed in the
// same run (counter vs_read: 1.0 is as fast as the read; the read is timed
// once, before the scans, so on a busy machine compare the medians of
// Read1MiB and Scan taken with --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true). The scan also runs with
// each other build of the start-code search the processor has, and with
// smaller pieces read at a time, on the scan's thread alone; and with
// helper threads reading and searching chunks of several sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "inspect/mpeg_block_walk.h"
#include "inspect/mpeg_scanner.h"
#include "platform/base/file_stream.h"

namespace fs = std::filesystem;

namespace {

std::int64_t readWhole(const std::string& path, std::size_t piece)
{
    platform::FileStream f(path);
    std::vector<char> buffer(piece);
    std::int64_t total = 0;
    while (const std::size_t n = f.read(buffer.data(), buffer.size()))
        total += static_cast<std::int64_t>(n);
    return total;
}

// Seconds for a plain 1 MiB read of the whole file: the median of 15.
double plainReadSeconds(const std::string& path)
{
    static std::map<std::string, double> known;
    if (auto it = known.find(path); it != known.end())
        return it->second;
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readWhole(path, std::size_t(1) << 20));
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return known[path] = times[times.size() / 2];
}

// How the film is read: on the scan's thread alone, with the normal
// helper threads, or with a given number of helpers, chunk and piece size.
struct Threads {
    unsigned helpers = 0; // 0: the normal settings
    std::size_t chunk = 0;
    bool alone = false;
    std::size_t piece = 0; // 0: the normal size
};

// The scan with the given settings and no window.
class QuietScan : public ScanProgress {
public:
    MpegScanSettings settings;
    const MpegScanSettings& scanSettings() const override { return settings; }
};

void scanFilm(benchmark::State& state, const std::string& path, mpegscan::Search search, std::size_t readSize,
              Threads threads)
{
    QuietScan quiet;
    MpegScanSettings& s = quiet.settings;
    s.search = search;
    if (readSize != 0)
        s.readSize = readSize;
    if (threads.alone) {
        s.wantedHelpers = 0;
    } else if (threads.helpers != 0) {
        s.wantedHelpers = threads.helpers;
        s.fewestHelpers = 1;
        s.helperAllowance = threads.helpers;
        s.chunkSize = threads.chunk;
        s.smallestHelpedFilm = 0;
        if (threads.piece != 0)
            s.pieceSize = threads.piece;
    }
    const auto size = static_cast<std::int64_t>(fs::file_size(path));
    const double readSeconds = plainReadSeconds(path);
    TFilmInfo info;
    for (auto _ : state) {
        FilmRow row;
        info = TFilmInfo{};
        scanMpeg(path, row, info, quiet);
        benchmark::DoNotOptimize(info.Frames);
    }
    state.counters["frames"] = info.Frames;
    state.counters["vs_read"] = benchmark::Counter(static_cast<double>(state.iterations()) * readSeconds,
                                                   benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * size);
}

void readFilm(benchmark::State& state, const std::string& path)
{
    const auto size = static_cast<std::int64_t>(fs::file_size(path));
    for (auto _ : state)
        benchmark::DoNotOptimize(readWhole(path, std::size_t(1) << 20));
    state.SetBytesProcessed(state.iterations() * size);
}

fs::path filmDirectory()
{
    if (const char* dir = std::getenv("KLIPPVY_BENCH_FILMS"))
        return dir;
    return fs::path(KLIPPVY_SOURCE_DIR) / "build" / "bench-films";
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> films;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(filmDirectory(), ec))
        if (entry.is_regular_file() && entry.path().extension() != ".part")
            films.push_back(entry.path().string());
    std::sort(films.begin(), films.end());
    if (films.empty()) {
        std::fprintf(stderr, "No films in %s: run bench/make_bench_films.sh first.\n", filmDirectory().c_str());
        return 1;
    }
    const mpegscan::Search fastest = mpegscan::fastestSearch();
    for (const std::string& path : films) {
        const std::string name = fs::path(path).filename().string();
        readWhole(path, std::size_t(1) << 20); // into the page cache
        benchmark::RegisterBenchmark(("Read1MiB/" + name).c_str(), readFilm, path)->Unit(benchmark::kMillisecond)->UseRealTime();
        const auto scan = [&](const std::string& variant, mpegscan::Search search, std::size_t piece, Threads threads) {
            benchmark::RegisterBenchmark(("Scan/" + name + variant).c_str(), scanFilm, path, search, piece, threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        };
        scan("", fastest, 0, {});
        scan("/one_thread", fastest, 0, {0, 0, true});
        for (const mpegscan::Search search : mpegscan::availableSearches())
            if (search != fastest)
                scan(std::string("/one_thread/") + mpegscan::searchName(search), search, 0, {0, 0, true});
        for (const std::size_t piece : {std::size_t(32) << 10, std::size_t(512) << 10, std::size_t(1) << 20})
            scan("/one_thread/reads_of_" + std::to_string(piece >> 10) + "KiB", fastest, piece, {0, 0, true});
        for (const unsigned helpers : {1u, 2u, 4u, 8u})
            for (const std::size_t chunk : {std::size_t(256) << 10, std::size_t(1) << 20, std::size_t(4) << 20})
                scan("/helpers_" + std::to_string(helpers) + "/chunks_of_" + std::to_string(chunk >> 10) + "KiB",
                     fastest, 0, {helpers, chunk, false});
        for (const std::size_t piece : {std::size_t(32) << 10, std::size_t(512) << 10, std::size_t(1) << 20})
            scan("/helpers_8/pieces_of_" + std::to_string(piece >> 10) + "KiB", fastest, 0,
                 {8, std::size_t(1) << 20, false, piece});
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
