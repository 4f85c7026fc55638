#pragma once
// What the Qt benchmarks share: the application on the offscreen platform,
// the main window shown as on a desktop, and running the benchmarks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdlib>

#include "platform/front/application.h"
#include "platform/ui/qt/qt_backend.h"
#include "shell/avi_form.h"

// The program's own Qt application object on the offscreen platform (unless
// another is asked for), made before the windows so that it goes after them.
class QtBenchApplication {
public:
    QtBenchApplication(int& argc, char** argv) : app_(offscreen(argc), argv)
    {
        platform::Application::initialize(argc, argv);
        platform::Application::setTitle("Klippvy");
    }

private:
    static int& offscreen(int& argc)
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return argc;
    }

    QApplication app_;
};

// Runs the benchmarks that the command line selects.
inline void runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// The main window shown, and given up to five seconds to be exposed, so that
// what is measured is painted as on a desktop.
inline void showAndWaitUntilExposed(TAviForm& form)
{
    form.show();
    QElapsedTimer t;
    t.start();
    const QWindow* window = platform::qt::widget(form)->windowHandle();
    while ((!window || !window->isExposed()) && t.elapsed() < 5000)
        QCoreApplication::processEvents();
}
