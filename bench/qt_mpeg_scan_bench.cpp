// The MPEG scan of a large page-cached file on the Qt backend, with the real
// main window shown on the offscreen platform: the gauge, the growing length
// column and the event rounds of a scan cost what they cost on the desktop.
// Next to it the same scan into a main window that is never shown, so has no
// widgets: what the widgets cost, measured in the same process; and the scan
// with no window at all, over the host the command-line checker is like.
// bench/mpeg_scan_bench runs the same scan on the headless backend.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "../tests/unit/scan_runner.h"
#include "mpeg_bench_film.h"
#include "platform/front/application.h"
#include "qt_bench_window.h"

namespace {

TAviForm* g_form = nullptr;
TAviForm* g_neverShown = nullptr;

void BM_MpegScan(benchmark::State& state)
{
    scanFilm(state, *g_form);
}
BENCHMARK(BM_MpegScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MpegScanWindowNeverShown(benchmark::State& state)
{
    scanFilm(state, *g_neverShown);
}
BENCHMARK(BM_MpegScanWindowNeverShown)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MpegScanNoWindow(benchmark::State& state)
{
    RecordingScanHost host;
    scanFilm(state, host);
}
BENCHMARK(BM_MpegScanNoWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QtBenchApplication app(argc, argv);
    benchFilm(); // the film, and the settings directories, before the window reads them
    {
        TAviForm neverShown(benchFilm().codecs());
        TAviForm form(benchFilm().codecs());
        showAndWaitUntilExposed(form);
        g_form = &form;
        g_neverShown = &neverShown;

        runBenchmarks(argc, argv);
        g_form = nullptr;
        g_neverShown = nullptr;
    }
    return 0;
}
