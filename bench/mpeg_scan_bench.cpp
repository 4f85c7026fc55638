// The MPEG scan of a large page-cached file with no window, next to reading
// the same file in plain 512-byte and 1 MiB reads.
#include <benchmark/benchmark.h>

#include "../tests/unit/scan_runner.h"
#include "mpeg_bench_film.h"

namespace {

void BM_MpegScan(benchmark::State& state)
{
    benchFilm(); // made before the timing starts
    RecordingScanHost host;
    scanFilm(state, host);
}

void BM_Read512(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(benchFilm().readThrough(512));
    state.SetBytesProcessed(state.iterations() * benchFilm().size());
}

void BM_Read1MiB(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(benchFilm().readThrough(1 << 20));
    state.SetBytesProcessed(state.iterations() * benchFilm().size());
}

} // namespace

BENCHMARK(BM_MpegScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Read512)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Read1MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
