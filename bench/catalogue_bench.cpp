// The catalogue build at start-up, with no window: the shipped Codecs.dat is
// read and every entry merged with the registry of a real Wine prefix, then
// the installed codecs it does not list are added. Cold is a first
// start (registry files read and parsed); warm has them parsed already.
#include <benchmark/benchmark.h>

#include <exception>
#include <filesystem>
#include <string>

#include "catalogue/codec_catalogue.h"
#include "platform/base/ini_file.h"
#include "platform/system/posix/wine_registry.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kCodecsDat = KLIPPVY_SOURCE_DIR "/data/Codecs.dat";
const fs::path kPrefix = KLIPPVY_WINE_DATA "/win32-prefix";

// A copy of the test Wine prefix and an empty settings directory, both removed
// when the program ends.
class Environment {
public:
    Environment()
    {
        fs::copy(kPrefix, sandbox_.prefix(), fs::copy_options::recursive);
        // The user's own prefix is writable: the discovery pass runs.
        for (const auto& f : fs::recursive_directory_iterator(sandbox_.prefix()))
            fs::permissions(f.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::create_directory(sandbox_.config());
    }

private:
    testsupport::Sandbox sandbox_;
};

// The catalogue of one start; false (and the benchmark skipped) when the
// build failed.
bool buildOnce(benchmark::State& state, std::int32_t& codecs)
{
    CodecCatalogue catalogue;
    try {
        buildCatalogue(catalogue, platform::IniFile(kCodecsDat));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    codecs = catalogue.count;
    benchmark::DoNotOptimize(catalogue.entries.data());
    return true;
}

void BM_CatalogueColdStart(benchmark::State& state)
{
    Environment environment;
    std::int32_t codecs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::posix::forgetCachedRegistry();
        state.ResumeTiming();
        if (!buildOnce(state, codecs))
            break;
    }
    state.counters["codecs"] = codecs;
}
BENCHMARK(BM_CatalogueColdStart)->Unit(benchmark::kMillisecond);

void BM_CatalogueWarm(benchmark::State& state)
{
    Environment environment;
    platform::posix::forgetCachedRegistry();
    std::int32_t codecs = 0;
    if (!buildOnce(state, codecs))
        return;
    for (auto _ : state)
        if (!buildOnce(state, codecs))
            break;
    state.counters["codecs"] = codecs;
}
BENCHMARK(BM_CatalogueWarm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
