// The main window as users meet it on a desktop, run on the offscreen and
// the X platform: columns that hold the texts the program writes in any
// font, long paths cut in the middle, the keys that close the window as its
// close box does, the list ready for the keys from the start.
#include <QClipboard>
#include <QHeaderView>
#include <QMap>
#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>
#include <cmath>
#include <fstream>
#include <memory>

#include "catalogue/registry_keys.h"
#include "platform/front/application.h"
#include "platform/system/registry.h"
#include "platform/ui/qt/qt_backend.h"
#include "shell/avi_form.h"
#include "qt_sandbox.h"

class WindowHabitsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnsHoldTheirTexts_data();
    void columnsHoldTheirTexts();
    void longPathKeepsItsFileName();
    void closeKeysStoreTheSettings_data();
    void closeKeysStoreTheSettings();
    void theListHasTheKeysFromTheStart();

private:
    QTreeView* list() const { return qobject_cast<QTreeView*>(platform::qt::widget(form_->FilmLista)); }
    QWidget* window() const { return platform::qt::widget(*form_); }

    // The width a cell of the column leaves its text: Qt's item views draw
    // it inside the focus frame's margin and one pixel more on each side.
    int textSpace(int column) const
    {
        const int margin = list()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list()) + 1;
        return list()->header()->sectionSize(column) - 2 * margin;
    }

    int headerSpace(int column) const
    {
        QStyleOptionHeader option;
        option.initFrom(list()->header());
        option.section = column;
        option.rect = QRect(0, 0, list()->header()->sectionSize(column), 20);
        return list()->style()->subElementRect(QStyle::SE_HeaderLabel, &option, list()->header()).width();
    }

    QtSandbox sandbox_;
    std::unique_ptr<TAviForm> form_;
};

void WindowHabitsTest::initTestCase()
{
    std::ofstream(QFile::encodeName(sandbox_.filePath(QStringLiteral("Codecs.dat"))).constData()) << "[XVID]\r\nDesc=Xvid\r\n";
    platform::Application::setTitle("Klippvy");
}

void WindowHabitsTest::init()
{
    form_ = std::make_unique<TAviForm>(QFile::encodeName(sandbox_.filePath(QStringLiteral("Codecs.dat"))).toStdString());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void WindowHabitsTest::cleanup()
{
    form_.reset();
}

void WindowHabitsTest::columnsHoldTheirTexts_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("height");
    QTest::newRow("the design's font") << "Arial" << -11;
    QTest::newRow("a wider font") << "DejaVu Sans" << -11;
    QTest::newRow("twice the scale") << "Arial" << -22;
    QTest::newRow("a wider font at one and a half") << "DejaVu Sans" << -16;
}

// The widest texts the program writes in each column, and each caption,
// fit whole; the columns keep the design's proportions, scaled by the
// font's average character width.
void WindowHabitsTest::columnsHoldTheirTexts()
{
    QFETCH(QString, font);
    QFETCH(int, height);
    form_->FilmLista.setFont(platform::Font{font.toStdString(), height});
    const QFontMetricsF metrics(list()->font());
    const double scale =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52 / 6.42;

    const struct {
        int column;
        int designWidth;
        QStringList texts;
    } columns[] = {
        {1, 50, {QStringLiteral("1 023 bytes"), QStringLiteral("99 999 MB")}},
        {2, 230, {QStringLiteral("Kollar...")}},
        {3, 65, {QStringLiteral("1920 X 1080")}},
        {4, 58, {QStringLiteral("*00:00:00"), QStringLiteral("Avbruten")}},
        {5, 45, {QStringLiteral("29.970")}},
        {6, 32, {QStringLiteral("Nej")}},
    };
    for (const auto& c : columns) {
        const int width = list()->header()->sectionSize(c.column);
        QVERIFY2(width >= std::lround(c.designWidth * scale) - 1, qPrintable(QString::number(c.column)));
        for (const QString& text : c.texts)
            QVERIFY2(list()->fontMetrics().horizontalAdvance(text) <= textSpace(c.column), qPrintable(text));
        const QString caption = list()->model()->headerData(c.column, Qt::Horizontal).toString();
        QVERIFY2(list()->header()->fontMetrics().horizontalAdvance(caption) <= headerSpace(c.column), qPrintable(caption));
    }
    // The codec column has room to spare: it is the design's width scaled.
    QVERIFY(std::abs(list()->header()->sectionSize(2) - std::lround(230 * scale)) <= 1);
}

// A path too long for its column is cut in the middle, so that the film's
// own name stays in sight; the other columns are cut at their end.
void WindowHabitsTest::longPathKeepsItsFileName()
{
    // Records how the style is asked to draw each cell.
    class Recorder : public QProxyStyle {
    public:
        QMap<int, Qt::TextElideMode> modes;
        void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const override
        {
            if (element == CE_ItemViewItem)
                if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                    const_cast<Recorder*>(this)->modes[item->index.column()] = item->textElideMode;
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    };
    auto* recorder = new Recorder;
    recorder->setParent(list());
    list()->setStyle(recorder);
    const int row = form_->FilmLista.addRow("/home/anna/" + std::string(300, 'x') + "/Semester på Gotland.mpg");
    form_->FilmLista.addSubItem(row, "999 MB");
    list()->viewport()->grab();
    QCOMPARE(recorder->modes.value(0, Qt::ElideNone), Qt::ElideMiddle);
    QCOMPARE(recorder->modes.value(1, Qt::ElideNone), Qt::ElideRight);
    list()->setStyle(nullptr);
}

void WindowHabitsTest::closeKeysStoreTheSettings_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W);
}

// Unticking the option and pressing Ctrl+Q (or Ctrl+W) closes the window
// as the close box does: the change is stored. "&Avsluta" shows no key.
void WindowHabitsTest::closeKeysStoreTheSettings()
{
    QFETCH(int, key);
    QVERIFY(platform::qt::action(form_->Avsluta1)->shortcut().isEmpty());
    QVERIFY(form_->CMPEG.checked());
    form_->CMPEG.userClick();
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QTest::keyClick(window()->windowHandle(), static_cast<Qt::Key>(key), Qt::ControlModifier);
    QTRY_VERIFY(!form_->showing());
    QVERIFY(form_->Stangd());
    platform::Registry reg(platform::RootKey::LocalMachine);
    QVERIFY(reg.openKeyReadOnly(kInstallningsNyckel));
    QCOMPARE(reg.readInteger("CheckMPEG"), 0);
    reg.closeKey();
    // Ticked again for the next start.
    auto again = std::make_unique<TAviForm>(QFile::encodeName(sandbox_.filePath(QStringLiteral("Codecs.dat"))).toStdString());
    QVERIFY(!again->CMPEG.checked());
    again->CMPEG.userClick();
    again->userClose();
}

// The list has the keyboard focus at start and, once it has rows, a
// current and selected row: Ctrl+C copies it without a click first.
void WindowHabitsTest::theListHasTheKeysFromTheStart()
{
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QCOMPARE(QApplication::focusWidget(), list());
    form_->FilmLista.addRow("/films/first.mpg");
    form_->FilmLista.addRow("/films/second.mpg");
    QCOMPARE(list()->currentIndex().row(), 0);
    QCOMPARE(form_->FilmLista.selectedRow(), 0);
    QApplication::clipboard()->clear();
    QTest::keyClick(window()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(QApplication::clipboard()->text().contains(QStringLiteral("/films/first.mpg")));
    QVERIFY(!QApplication::clipboard()->text().contains(QStringLiteral("second")));
    QTest::keyClick(window()->windowHandle(), Qt::Key_Down);
    QCOMPARE(form_->FilmLista.selectedRow(), 1);
}

QTEST_MAIN(WindowHabitsTest)
#include "window_habits_test.moc"
