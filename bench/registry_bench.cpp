// Reading the registry of a real Wine prefix: the parse of its 1.6 MB
// system.reg, the first access through the accessor (file read and parse),
// and a lookup once the file is parsed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/wine_registry.h"
#include "platform/posix/wine_registry_file.h"
#include "platform/registry.h"

namespace {

const std::string kPrefix = KLIPPVY_SHARED_DIR "/wine/win32-prefix";
const std::string kSystemReg = kPrefix + "/system.reg";
const std::string kVfwKey = "\\System\\CurrentControlSet\\Control\\MediaResources\\icm\\vidc.XVID";

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void usePrefix()
{
    ::setenv("WINEPREFIX", kPrefix.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "/nonexistent-klippvy-bench", 1);
}

void BM_ParseSystemReg(benchmark::State& state)
{
    const std::string content = readWhole(kSystemReg);
    if (content.empty()) {
        state.SkipWithError("no shared Wine prefix");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::string copy = content;
        state.ResumeTiming();
        auto file = platform::posix::RegistryFile::parse(std::move(copy), kSystemReg);
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(content.size()));
}
BENCHMARK(BM_ParseSystemReg)->Unit(benchmark::kMillisecond);

void BM_FirstReadThroughRegistry(benchmark::State& state)
{
    usePrefix();
    for (auto _ : state) {
        platform::posix::forgetCachedRegistry();
        platform::Registry reg(platform::RootKey::LocalMachine);
        if (!reg.openKeyReadOnly(kVfwKey)) {
            state.SkipWithError("codec key not found");
            return;
        }
        benchmark::DoNotOptimize(reg.readString("Driver"));
    }
}
BENCHMARK(BM_FirstReadThroughRegistry)->Unit(benchmark::kMillisecond);

void BM_CachedLookup(benchmark::State& state)
{
    usePrefix();
    platform::posix::forgetCachedRegistry();
    for (auto _ : state) {
        platform::Registry reg(platform::RootKey::LocalMachine);
        if (!reg.openKeyReadOnly(kVfwKey)) {
            state.SkipWithError("codec key not found");
            return;
        }
        benchmark::DoNotOptimize(reg.readString("Driver"));
    }
}
BENCHMARK(BM_CachedLookup)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
