// Reading the registry of a real Wine prefix: the parse of its 1.6 MB
// system.reg, the first access through the accessor (file read and parse),
// and a lookup once the file is parsed. Then the start of the main window
// over a 64 MB system.reg of empty keys: the time, and the peak memory of the
// whole process as the counter PeakMB (run it alone for that figure).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ui/headless/headless.h"
#include "platform/system/posix/wine_registry.h"
#include "platform/system/posix/wine_registry_file.h"
#include "platform/system/registry.h"
#include "shell/avi_form.h"
#include "test_support.h"

namespace {

const std::string kPrefix = KLIPPVY_WINE_DATA "/win32-prefix";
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
        state.SkipWithError("the test Wine prefix cannot be read");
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

// A prefix whose system.reg is the real one with 64 MB of empty keys
// before it, written in pieces so the benchmark itself stays small.
class HugePrefix {
public:
    HugePrefix()
    {
        std::filesystem::create_directories(sandbox_.prefix());
        const std::string real = readWhole(kSystemReg);
        std::ofstream out(sandbox_.prefix() / "system.reg", std::ios::binary);
        const std::size_t header = real.find("\n[");
        out << real.substr(0, header + 1);
        std::size_t written = header + 1;
        std::string lines;
        char line[128];
        for (int i = 0; written + lines.size() + real.size() < (64u << 20) - 128; ++i) {
            lines.append(line, static_cast<std::size_t>(std::snprintf(
                                   line, sizeof line, "[Software\\\\Classes\\\\Filler\\\\K%07d] 1797908135\n#time=1dd91bfea880d86\n", i)));
            if (lines.size() > (1u << 20)) {
                out << lines;
                written += lines.size();
                lines.clear();
            }
        }
        out << lines << real.substr(header + 1);
        ok_ = !real.empty() && static_cast<bool>(out);
    }
    bool ok() const { return ok_; }

private:
    testsupport::Sandbox sandbox_;
    bool ok_ = false;
};

void BM_StartWithAHugeRegistry(benchmark::State& state)
{
    HugePrefix prefix;
    if (!prefix.ok()) {
        state.SkipWithError("the test Wine prefix cannot be read");
        return;
    }
    std::int32_t count = 0;
    for (auto _ : state) {
        platform::posix::forgetCachedRegistry();
        platform::headless::reset();
        TAviForm form(KLIPPVY_SOURCE_DIR "/data/Codecs.dat");
        count = form.AntalCodecs;
        benchmark::DoNotOptimize(form.Codecs.data());
    }
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["PeakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["Codecs"] = count;
}
BENCHMARK(BM_StartWithAHugeRegistry)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
