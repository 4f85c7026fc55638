// What an MPEG scan pays per 512-byte block on the Qt backend, with a shown
// window on the offscreen platform: processing pending events, the gauge's
// progress and a changed row; next to Qt's own event processing per call.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>

#include "platform/front/application.h"
#include "platform/front/form.h"
#include "platform/front/gauge.h"
#include "platform/front/list_view.h"

namespace {

// The form is declared first because the list and the gauge are constructed with its address;
// members are built in this order and destroyed in reverse, so the form outlives both.
struct Window {
    platform::Form form;
    platform::ListView list{&form};
    platform::Gauge gauge{&form};

    Window()
    {
        form.setBounds({0, 0, 716, 480});
        list.setDock(platform::Dock::Fill);
        for (const char* c : {"Filnamn", "Storlek", "CODEC/Format", "Upplösning", "Längd", "FPS", "Ljud"})
            list.addColumn({c});
        // Twenty rows give BM_BlockOfScan a row 3 to write into.
        for (int i = 0; i < 20; ++i)
            list.addRow("/films/film" + std::to_string(i) + ".mpg");
        gauge.setDock(platform::Dock::Bottom);
        gauge.setBounds({0, 0, 0, 26});
        gauge.setMaxValue(1'000'000);
        form.show();
        // Events raised by showing the window are handled here, before a benchmark starts its
        // timed loop.
        QCoreApplication::processEvents();
    }
};

Window* g_window = nullptr;

// Valid once main has set g_window, since the pointer is dereferenced without a test.
Window& window()
{
    return *g_window;
}

void BM_ProcessMessages(benchmark::State& state)
{
    window();
    for (auto _ : state)
        platform::Application::processMessages(platform::Application::Pace::Throttled);
}
BENCHMARK(BM_ProcessMessages);

void BM_BlockOfScan(benchmark::State& state)
{
    Window& w = window();
    std::int64_t block = 0;
    for (auto _ : state) {
        // The count is raised before use, so the first row change comes at block 64, after 64 *
        // 512 bytes = 32 KiB of film. The remainder keeps progress within 0 to 999,999, below the
        // gauge's maximum, however long the loop runs.
        ++block;
        w.gauge.setProgress(block % 1'000'000);
        if (block % 64 == 0)
            w.list.setSubItem(3, 3, std::to_string(block));
        platform::Application::processMessages(platform::Application::Pace::Throttled);
    }
}
BENCHMARK(BM_BlockOfScan);

void BM_QtProcessEventsUnthrottled(benchmark::State& state)
{
    Window& w = window();
    std::int64_t block = 0;
    for (auto _ : state) {
        // A new gauge value on each pass gives the event processing a changed widget to deal with.
        w.gauge.setProgress(++block % 1'000'000);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_QtProcessEventsUnthrottled);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application::initialize(argc, argv);
    Window w;
    // The window lives on main's stack, so the benchmarks must run before main returns.
    g_window = &w;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
