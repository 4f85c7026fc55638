// The check command on the Qt backend over a batch of many small files,
// with the real main window shown on the offscreen platform: the rows, the
// gauge and the event round after each file cost what they cost on the
// desktop. The files are chosen as a user chooses a folder's films (all of
// them selected in the open dialog); the time counts from the dialog's
// acceptance to the end of the batch. The per-file figure should not grow
// with the batch, nor be far above what klippvy-check takes per file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QListView>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/front/application.h"
#include "qt_bench_window.h"
#include "shell/avi_form.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory with the settings directories, an empty codec list
// and folders of small films: the test films and films of unknown content.
class BatchFilms {
public:
    BatchFilms()
    {
        std::ofstream(dir_ / "Codecs.dat");
        for (const auto& e : fs::directory_iterator(fs::path(KLIPPVY_SOURCE_DIR) / "tests" / "fixtures")) {
            const std::string ext = e.path().extension().string();
            if (ext == ".avi" || ext == ".mpg")
                sources_.push_back(e.path());
        }
        std::mt19937 rng(7);
        std::string randomBytes(3000, '\0');
        for (char& c : randomBytes)
            c = static_cast<char>(rng());
        std::ofstream(dir_ / "slump.mpg", std::ios::binary) << randomBytes;
        std::ofstream(dir_ / "nollor.avi", std::ios::binary) << std::string(20000, '\0');
        sources_.push_back(dir_ / "slump.mpg");
        sources_.push_back(dir_ / "nollor.avi");
    }

    std::string codecs() const { return (dir_ / "Codecs.dat").string(); }

    // A folder of n films, made once.
    QString folder(int n)
    {
        const fs::path d = dir_ / ("n" + std::to_string(n));
        if (!fs::exists(d)) {
            fs::create_directories(d);
            for (int i = 0; i < n; ++i) {
                const fs::path& source = sources_[static_cast<std::size_t>(i) % sources_.size()];
                char name[32];
                std::snprintf(name, sizeof name, "f%06d", i);
                fs::copy_file(source, d / (name + source.extension().string()));
            }
        }
        return QString::fromStdString(d.string());
    }

private:
    testsupport::Sandbox sandbox_;
    const fs::path dir_ = sandbox_.path();
    std::vector<fs::path> sources_;
};

BatchFilms* g_films = nullptr;
TAviForm* g_form = nullptr;

bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

void BM_CheckBatch(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString folder = g_films->folder(n);
    TAviForm& form = *g_form;
    for (auto _ : state) {
        form.FilmLista.clear();
        QCoreApplication::processEvents();
        std::chrono::steady_clock::time_point start{};
        bool selected = false;
        QTimer::singleShot(0, [&] {
            QDialog* d = nullptr;
            if (!waitFor([&] { return (d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr; }))
                return;
            auto* folderField = d->findChild<QLineEdit*>(QStringLiteral("folderEdit"));
            auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (!folderField || !buttons) {
                d->reject();
                return;
            }
            folderField->setText(folder);
            emit folderField->returnPressed();
            auto* listView = d->findChild<QListView*>(QStringLiteral("listView"));
            selected = listView && waitFor([&] { return listView->model()->rowCount(listView->rootIndex()) == n; });
            if (!selected) {
                d->reject();
                return;
            }
            listView->selectAll();
            start = std::chrono::steady_clock::now();
            buttons->button(QDialogButtonBox::Open)->click();
        });
        platform::qt::action(form.ppna1)->trigger();
        const auto end = std::chrono::steady_clock::now();
        if (!selected || form.FilmLista.rowCount() != n) {
            state.SkipWithError("the dialog did not list the films");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["per_file"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckBatch)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QtBenchApplication app(argc, argv);
    BatchFilms films; // the settings directories before the window reads them
    {
        TAviForm form(films.codecs());
        showAndWaitUntilExposed(form);
        g_films = &films;
        g_form = &form;

        runBenchmarks(argc, argv);
        g_form = nullptr;
        g_films = nullptr;
    }
    return 0;
}
