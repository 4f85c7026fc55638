// The checker's batches: 1,000 small AVI files (made here, in a temporary
// directory) and 100 MPEG-2 films of about 3 MB (made by
// bench/make_batch_films.sh, in build/bench-batch/mpeg or the directory in
// KLIPPVY_BENCH_BATCH), each in the page cache, checked with one thread and
// with as many as the processor has (klippvy-check's default -j):
//   in_process  the batch run of klippvy-check (checkInParallel) over the
//               codec list of data/Codecs.dat, without start-up or output;
//   process     klippvy-check itself on the whole batch, output to /dev/null
//               (its -j 1 is the one-by-one loop, not the batch run);
//   one_file    klippvy-check on the batch's first file: the start-up.
// The default -j runs have the counter speedup: the -j 1 time of the same
// kind, taken once before the runs, over theirs. On a busy machine compare
// the medians of --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "avi_builder.h"
#include "catalogue/codec_catalogue.h"
#include "cli/parallel_check.h"
#include "platform/base/file_stream.h"
#include "platform/base/ini_file.h"
#include "test_support.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const int kDefaultJobs = static_cast<int>(std::thread::hardware_concurrency());

// The AVIs differ as a folder's films do: codec, picture size, running time
// and sound.
std::vector<std::string> makeAvis(const testsupport::Sandbox& sandbox, int count)
{
    const char* const codecs[] = {"XVID", "DIVX", "DX50", "MJPG", "H264", "cvid"};
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        avibuilder::Avi avi;
        avi.videoCode = codecs[i % std::size(codecs)];
        avi.width = 160 + 32 * static_cast<std::uint32_t>(i % 20);
        avi.height = 120 + 24 * static_cast<std::uint32_t>(i % 15);
        avi.frames = 25 * static_cast<std::uint32_t>(1 + i % 600);
        if (i % 4 == 3)
            avi.audioTag.reset();
        avi.streams = avi.audioTag ? 2 : 1;
        avi.moviBytes = 4096;
        char name[32];
        std::snprintf(name, sizeof name, "avi/film%04d.avi", i);
        files.push_back(sandbox.file(name));
        testsupport::writeFile(files.back(), avibuilder::build(avi));
    }
    return files;
}

std::vector<std::string> mpegFilms()
{
    const char* dir = std::getenv("KLIPPVY_BENCH_BATCH");
    const fs::path folder = (dir ? fs::path(dir) : fs::path(KLIPPVY_SOURCE_DIR) / "build" / "bench-batch") / "mpeg";
    std::vector<std::string> films;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".mpg")
            films.push_back(entry.path().string());
    std::sort(films.begin(), films.end());
    if (films.empty())
        std::fprintf(stderr, "No MPEG films in %s: run bench/make_batch_films.sh first; only the AVIs are timed.\n",
                     folder.c_str());
    return films;
}

void intoPageCache(const std::vector<std::string>& files)
{
    std::vector<char> buffer(std::size_t(1) << 20);
    for (const std::string& file : files) {
        platform::FileStream f(file);
        while (f.read(buffer.data(), buffer.size()) != 0) {
        }
    }
}

const CodecLookup& codecs()
{
    static const CodecCatalogue catalogue = [] {
        CodecCatalogue c;
        buildCatalogue(c, platform::IniFile(KLIPPVY_SOURCE_DIR "/data/Codecs.dat"));
        return c;
    }();
    static const CatalogueLookup lookup(catalogue);
    return lookup;
}

// One batch run in-process; false when a file could not be read.
bool checkInProcess(const std::vector<std::string>& files, int jobs)
{
    bool allRead = true;
    cli::ParallelJobs job;
    job.threads = jobs;
    job.done = [&](std::size_t, cli::FileCheck& k) {
        allRead = allRead && k.error.empty() && k.info.Frames > 0;
        benchmark::DoNotOptimize(k.row);
        return true;
    };
    cli::checkInParallel(files, codecs(), job);
    return allRead;
}

// klippvy-check run on the files, its output to /dev/null; true when it
// exits with 0.
bool runChecker(const std::vector<std::string>& options, const std::vector<std::string>& files)
{
    std::vector<std::string> args{KLIPPVY_CHECK};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("--");
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double medianSeconds(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Times run once per iteration; oneJobSeconds, when given, makes the
// speedup counter.
void timeBatch(benchmark::State& state, const std::function<bool()>& run, std::size_t files, double oneJobSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (!run()) {
            state.SkipWithError("a file of the batch was not read");
            return;
        }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate);
    if (oneJobSeconds > 0)
        state.counters["speedup"] = oneJobSeconds * static_cast<double>(state.iterations()) / seconds;
}

void registerBatch(const std::string& name, const std::vector<std::string>& files)
{
    intoPageCache(files);
    const std::string jobs = "-j" + std::to_string(kDefaultJobs);
    const auto add = [&](const std::string& what, std::function<bool()> run, std::size_t count, double oneJob) {
        benchmark::RegisterBenchmark(("batch/" + name + "/" + what).c_str(), timeBatch, run, count, oneJob)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };

    const auto inProcessOne = [files] { return checkInProcess(files, 1); };
    const auto inProcessDefault = [files] { return checkInProcess(files, kDefaultJobs); };
    add("in_process/j1", inProcessOne, files.size(), 0);
    add("in_process/" + jobs, inProcessDefault, files.size(), medianSeconds(inProcessOne));

    const auto processOne = [files] { return runChecker({"-j", "1"}, files); };
    const auto processDefault = [files] { return runChecker({}, files); };
    add("process/j1", processOne, files.size(), 0);
    add("process/" + jobs, processDefault, files.size(), medianSeconds(processOne));

    add("one_file", [first = files.front()] { return runChecker({}, {first}); }, 1, 0);
}

} // namespace

int main(int argc, char** argv)
{
    const testsupport::Sandbox sandbox; // also an empty Wine prefix for the checker
    registerBatch("avi_1000", makeAvis(sandbox, 1000));
    if (const std::vector<std::string> films = mpegFilms(); !films.empty())
        registerBatch("mpeg_" + std::to_string(films.size()), films);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
