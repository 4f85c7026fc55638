// The container readers on two-hour films (bench/make_container_bench_films.sh
// and bench/make_stream_films.sh),
// with no window: the time of one read in-process, and the film's bytes it
// read, counted under the file stream.
//   KLIPPVY_CONTAINER_FILMS=DIR (default build/container-bench-films)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "inspect/container_readers.h"
#include "platform/base/file_stream.h"

namespace {

std::string film(const char* name)
{
    // An unset and an empty variable both give the default directory. With neither set,
    // "two_hours.mp4" becomes build/container-bench-films/two_hours.mp4 under the source
    // directory.
    const char* dir = std::getenv("KLIPPVY_CONTAINER_FILMS");
    return std::string(dir && *dir ? dir : KLIPPVY_SOURCE_DIR "/build/container-bench-films") + "/" + name;
}

// The native file, with every byte and call it reads counted.
class CountedFile : public platform::FileSource {
public:
    CountedFile(std::unique_ptr<platform::FileSource> file, std::int64_t& bytes, std::int64_t& reads)
        : file_(std::move(file)), bytes_(bytes), reads_(reads)
    {
    }
    std::size_t read(void* buffer, std::size_t count) override
    {
        const std::size_t n = file_->read(buffer, count);
        // Adds what the read returned, not what was asked for: a request for 4096 bytes that gets
        // 100 adds 100. A call that returns 0 still counts as a read.
        bytes_ += static_cast<std::int64_t>(n);
        ++reads_;
        return n;
    }
    // Seeks are passed on uncounted, so bytes a reader skips over do not show in the figures.
    void seek(std::int64_t position) override { file_->seek(position); }
    std::int64_t position() override { return file_->position(); }
    std::int64_t size() override { return file_->size(); }

private:
    std::unique_ptr<platform::FileSource> file_;
    // References to the benchmark's own counters, which must outlive this object. The totals can
    // then be read after the file is closed, and several openings of the film add to the same
    // pair.
    std::int64_t& bytes_;
    std::int64_t& reads_;
};

void BM_ReadContainer(benchmark::State& state, const char* name)
{
    const std::string path = film(name);
    if (!std::filesystem::exists(path)) {
        state.SkipWithError(("no " + path + ": run bench/make_container_bench_films.sh and bench/make_stream_films.sh").c_str());
        return;
    }
    std::int64_t bytes = 0;
    std::int64_t reads = 0;
    // Installed only after the check for the film, so the early return above leaves no opener
    // behind.
    platform::setFileOpenerForTesting([&](const std::string& p) {
        return std::make_unique<CountedFile>(platform::openNativeFile(p), bytes, reads);
    });
    ContainerFacts facts;
    for (auto _ : state) {
        // Reset for each iteration, so the counters reported below are those of the last read, not
        // a sum over all of them.
        bytes = 0;
        reads = 0;
        benchmark::DoNotOptimize(readContainerFile(path, facts));
    }
    // The opener holds references to this function's locals, so it must be replaced before any
    // return from here on.
    platform::setFileOpenerForTesting({});
    if (facts.container.empty()) {
        state.SkipWithError("the film was not read");
        return;
    }
    state.counters["film_bytes_read"] = static_cast<double>(bytes);
    state.counters["reads"] = static_cast<double>(reads);
    state.counters["film_seconds"] = facts.seconds;
    // Decimal megabytes: 1,500,000,000 bytes are shown as 1500.
    state.counters["film_size_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

} // namespace

BENCHMARK_CAPTURE(BM_ReadContainer, mp4_two_hours, "two_hours.mp4")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadContainer, mkv_two_hours, "two_hours.mkv")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadContainer, fragmented_mp4_two_hours, "two_hours_fragmented.mp4")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadContainer, ts_two_hours, "two_hours.ts")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadContainer, m2ts_two_hours, "two_hours.m2ts")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadContainer, wmv_two_hours, "two_hours.wmv")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadContainer, flv_two_hours, "two_hours.flv")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadContainer, ogv_two_hours, "two_hours.ogv")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
