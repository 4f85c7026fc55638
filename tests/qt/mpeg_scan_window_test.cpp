// An MPEG scan on the real main window: the caption hint and the gauge's
// percentage while it runs and after it, and Escape from the list ending it.
#include <QFile>
#include <QKeyEvent>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <fstream>
#include <memory>

#include "../unit/scan_runner.h"
#include "qt_sandbox.h"
#include "platform/front/application.h"
#include "platform/ui/qt/qt_backend.h"
#include "shell/avi_form.h"

namespace {

constexpr qint64 kSize = qint64(128) << 20;
// Over zeros every full block ends in three zero bytes and the next starts
// three bytes back, so blocks begin every 509 bytes: pictures at offset 100
// of that stride lie well inside a block and are all counted.
constexpr qint64 kStride = 509 * 128;
constexpr qint64 kPictureOffset = 100;

const QByteArray kSequenceHeader("\x00\x00\x01\xB3\x16\x01\x20\x13\x12\x34\xE5\x80", 12); // 352 x 288, 25 fps
const QByteArray kPicture("\x00\x00\x01\x00\x0F\xFF\xF8\x00", 8);

const QString kHint = QStringLiteral(" Avbryt kontrollen på den aktuella filen med ESCape-tangenten!");

// A mostly sparse file of kSize bytes: pictures along the stride and one
// sequence header, at the start or in the last stride. Returns the pictures.
int writeFilm(const QString& path, bool headerFirst)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    int pictures = 0;
    for (qint64 at = kPictureOffset; at + kStride < kSize; at += kStride) {
        f.seek(at);
        f.write(kPicture);
        ++pictures;
    }
    f.seek(headerFirst ? 0 : (kSize / kStride) * kStride);
    f.write(kSequenceHeader);
    f.resize(kSize);
    return pictures;
}

enum class Escape { None, PostedBeforeScan, KeyClickInSecondRound };

} // namespace

Q_DECLARE_METATYPE(Escape)

class MpegScanWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scan_data();
    void scan();

private:
    QTreeView* list() const { return qobject_cast<QTreeView*>(platform::qt::widget(form_->FilmLista)); }
    QWidget* window() const { return platform::qt::widget(*form_); }
    QProgressBar* bar() const { return qobject_cast<QProgressBar*>(platform::qt::widget(form_->Status)); }

    QtSandbox sandbox_;
    std::unique_ptr<TAviForm> form_;
};

void MpegScanWindowTest::initTestCase()
{
    std::ofstream(QFile::encodeName(sandbox_.filePath(QStringLiteral("Codecs.dat"))).constData());
    platform::Application::setTitle("Klippvy");
}

void MpegScanWindowTest::init()
{
    form_ = std::make_unique<TAviForm>(QFile::encodeName(sandbox_.filePath(QStringLiteral("Codecs.dat"))).toStdString());
    form_->show();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QApplication::setActiveWindow(window());
    QVERIFY(QTest::qWaitForWindowActive(window()));
    list()->setFocus();
    QTRY_VERIFY(list()->hasFocus());
    form_->CMPEG.setChecked(true);
}

void MpegScanWindowTest::cleanup()
{
    form_.reset();
}

void MpegScanWindowTest::scan_data()
{
    QTest::addColumn<bool>("headerFirst");
    QTest::addColumn<Escape>("escape");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("length");

    QTest::newRow("whole file") << true << Escape::None << QStringLiteral("MPEG Video") << QString();
    QTest::newRow("Escape posted before the scan, no header yet")
        << false << Escape::PostedBeforeScan << QStringLiteral("Okänd [Avbruten kontroll]") << QStringLiteral("Avbruten");
    QTest::newRow("Escape typed into the list after the header")
        << true << Escape::KeyClickInSecondRound << QStringLiteral("MPEG Video") << QStringLiteral("Avbruten");
}

void MpegScanWindowTest::scan()
{
    QFETCH(bool, headerFirst);
    QFETCH(Escape, escape);
    QFETCH(QString, codec);
    QFETCH(QString, length);

    const QString path = sandbox_.filePath(QStringLiteral("film.mpg"));
    const int pictures = writeFilm(path, headerFirst);
    QVERIFY(pictures > 0);
    const QString restingTitle = window()->windowTitle();

    // What the window shows while the scan processes events: taken in the
    // first round after the scan has got on (a round while the first chunk
    // is awaited comes before, and a posted Escape may end the scan in it),
    // and for the typed Escape, the length column of the next.
    struct {
        int rounds = 0;
        QString title;
        bool textVisible = false;
        QString text;
        QString expectedText;
        int maximum = 0;
        int value = 0;
        QString midLength;
    } seen;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (seen.rounds == 0 && bar()->value() == 0 && escape != Escape::PostedBeforeScan)
            return;
        if (++seen.rounds == 1) {
            seen.title = window()->windowTitle();
            seen.textVisible = bar()->isTextVisible();
            seen.text = bar()->text();
            seen.expectedText = QString::number(form_->Status.percent()) + QLatin1Char('%');
            seen.maximum = bar()->maximum();
            seen.value = bar()->value();
        } else if (escape == Escape::KeyClickInSecondRound) {
            seen.midLength = list()->model()->index(0, 4).data().toString();
            QTest::keyClick(window()->windowHandle(), Qt::Key_Escape);
            watcher.stop();
        }
    });
    // Two rounds within the scan however fast it runs: for the typed Escape
    // a round after every 1024th block instead of by the clock.
    form_->mpegScanSettings.eventRoundsEvery = escape == Escape::KeyClickInSecondRound ? 1024 : 0;
    QTest::qWait(30); // the scan's first block is then an event round
    watcher.start();
    if (escape == Escape::PostedBeforeScan)
        QCoreApplication::postEvent(window()->windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));

    const MpegScan s = runMpegScan(*form_, QFile::encodeName(path).toStdString());
    watcher.stop();

    QVERIFY(seen.rounds >= (escape == Escape::KeyClickInSecondRound ? 2 : 1));
    QCOMPARE(seen.title, restingTitle + kHint);
    QVERIFY(seen.textVisible);
    QCOMPARE(seen.text, seen.expectedText); // the progress reached the bar before the round
    QCOMPARE(seen.maximum, int(kSize));
    QVERIFY(seen.value > 0 || escape == Escape::PostedBeforeScan);

    const QAbstractItemModel* model = list()->model();
    QCOMPARE(QString::fromStdString(s.info.Codec), codec);
    QCOMPARE(model->index(s.row, 4).data().toString(), length);
    if (escape == Escape::None) {
        QCOMPARE(s.info.Frames, pictures);
        QCOMPARE(s.info.Langd, pictures / 25);
        QCOMPARE(model->index(s.row, 3).data().toString(), QStringLiteral("352 X 288"));
    } else {
        QVERIFY(s.info.Frames < pictures);
        QCOMPARE(s.info.Langd, 0);
    }
    if (escape == Escape::KeyClickInSecondRound)
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(seen.midLength).hasMatch(),
                 qPrintable(seen.midLength));
    QVERIFY(!form_->Avbryt);
    QVERIFY(!form_->Avbrytbar);

    QCOMPARE(window()->windowTitle(), restingTitle);
    QTRY_VERIFY(!bar()->isTextVisible());
    QTRY_COMPARE(bar()->value(), 0);
}

QTEST_MAIN(MpegScanWindowTest)
#include "mpeg_scan_window_test.moc"
