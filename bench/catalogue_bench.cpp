// The catalogue build at start-up: creating the main window reads the
// shipped Codecs.dat and merges every entry with the registry of a real Wine
// prefix, then adds the installed codecs it does not list. Cold is a first
// start (registry files read and parsed); warm has them parsed already.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/headless/headless.h"
#include "platform/posix/wine_registry.h"
#include "shell/avi_form.h"

namespace fs = std::filesystem;

namespace {

const std::string kCodecsDat = KLIPPVY_SOURCE_DIR "/data/Codecs.dat";
const fs::path kPrefix = KLIPPVY_SHARED_DIR "/wine/win32-prefix";

// A copy of the shared prefix and an empty settings directory, both removed
// when the program ends.
class Miljo {
public:
    Miljo()
    {
        std::random_device rd;
        do
            dir_ = fs::temp_directory_path() / ("klippvy-bench-" + std::to_string(rd()));
        while (!fs::create_directory(dir_));
        fs::copy(kPrefix, dir_ / "prefix", fs::copy_options::recursive);
        // The user's own prefix is writable: the discovery pass runs.
        for (const auto& f : fs::recursive_directory_iterator(dir_ / "prefix"))
            fs::permissions(f.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::create_directory(dir_ / "config");
        ::setenv("WINEPREFIX", (dir_ / "prefix").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    ~Miljo()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Miljo(const Miljo&) = delete;
    Miljo& operator=(const Miljo&) = delete;

private:
    fs::path dir_;
};

// The catalogue of one start; false (and the benchmark skipped) when the
// creation handler reported an error.
bool byggKatalog(benchmark::State& state, std::int32_t& antal)
{
    platform::headless::reset();
    TAviForm form(kCodecsDat);
    antal = form.AntalCodecs;
    benchmark::DoNotOptimize(form.Codecs.data());
    if (!platform::headless::messageBoxes().empty()) {
        state.SkipWithError(platform::headless::messageBoxes().front().text.c_str());
        return false;
    }
    return true;
}

void BM_CatalogueColdStart(benchmark::State& state)
{
    Miljo miljo;
    std::int32_t antal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::posix::forgetCachedRegistry();
        state.ResumeTiming();
        if (!byggKatalog(state, antal))
            break;
    }
    state.counters["codecs"] = antal;
}
BENCHMARK(BM_CatalogueColdStart)->Unit(benchmark::kMillisecond);

void BM_CatalogueWarm(benchmark::State& state)
{
    Miljo miljo;
    platform::posix::forgetCachedRegistry();
    std::int32_t antal = 0;
    if (!byggKatalog(state, antal))
        return;
    for (auto _ : state)
        if (!byggKatalog(state, antal))
            break;
    state.counters["codecs"] = antal;
}
BENCHMARK(BM_CatalogueWarm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
