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
class Filmer {
public:
    Filmer()
    {
        std::ofstream(dir_ / "Codecs.dat");
        for (const auto& e : fs::directory_iterator(fs::path(KLIPPVY_SOURCE_DIR) / "tests" / "fixtures")) {
            const std::string ext = e.path().extension().string();
            if (ext == ".avi" || ext == ".mpg")
                kallor_.push_back(e.path());
        }
        std::mt19937 rng(7);
        std::string slump(3000, '\0');
        for (char& c : slump)
            c = static_cast<char>(rng());
        std::ofstream(dir_ / "slump.mpg", std::ios::binary) << slump;
        std::ofstream(dir_ / "nollor.avi", std::ios::binary) << std::string(20000, '\0');
        kallor_.push_back(dir_ / "slump.mpg");
        kallor_.push_back(dir_ / "nollor.avi");
    }

    std::string codecs() const { return (dir_ / "Codecs.dat").string(); }

    // A folder of n films, made once.
    QString mapp(int n)
    {
        const fs::path d = dir_ / ("n" + std::to_string(n));
        if (!fs::exists(d)) {
            fs::create_directories(d);
            for (int i = 0; i < n; ++i) {
                const fs::path& kalla = kallor_[static_cast<std::size_t>(i) % kallor_.size()];
                char namn[32];
                std::snprintf(namn, sizeof namn, "f%06d", i);
                fs::copy_file(kalla, d / (namn + kalla.extension().string()));
            }
        }
        return QString::fromStdString(d.string());
    }

private:
    testsupport::Sandbox sandbox_;
    const fs::path dir_ = sandbox_.path();
    std::vector<fs::path> kallor_;
};

Filmer* g_filmer = nullptr;
TAviForm* g_form = nullptr;

bool vantaPa(const std::function<bool()>& villkor)
{
    QElapsedTimer t;
    t.start();
    while (!villkor() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return villkor();
}

void BM_CheckBatch(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString mapp = g_filmer->mapp(n);
    TAviForm& form = *g_form;
    for (auto _ : state) {
        form.FilmLista.clear();
        QCoreApplication::processEvents();
        std::chrono::steady_clock::time_point start{};
        bool valda = false;
        QTimer::singleShot(0, [&] {
            QDialog* d = nullptr;
            if (!vantaPa([&] { return (d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr; }))
                return;
            auto* mappFalt = d->findChild<QLineEdit*>(QStringLiteral("folderEdit"));
            auto* knappar = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (!mappFalt || !knappar) {
                d->reject();
                return;
            }
            mappFalt->setText(mapp);
            emit mappFalt->returnPressed();
            auto* vy = d->findChild<QListView*>(QStringLiteral("listView"));
            valda = vy && vantaPa([&] { return vy->model()->rowCount(vy->rootIndex()) == n; });
            if (!valda) {
                d->reject();
                return;
            }
            vy->selectAll();
            start = std::chrono::steady_clock::now();
            knappar->button(QDialogButtonBox::Open)->click();
        });
        platform::qt::action(form.ppna1)->trigger();
        const auto slut = std::chrono::steady_clock::now();
        if (!valda || form.FilmLista.rowCount() != n) {
            state.SkipWithError("the dialog did not list the films");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(slut - start).count());
    }
    state.counters["per_file"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckBatch)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QtBenchApplication app(argc, argv);
    Filmer filmer; // the settings directories before the window reads them
    {
        TAviForm form(filmer.codecs());
        showAndWaitUntilExposed(form);
        g_filmer = &filmer;
        g_form = &form;

        runBenchmarks(argc, argv);
        g_form = nullptr;
        g_filmer = nullptr;
    }
    return 0;
}
