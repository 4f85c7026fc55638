// The main window as users meet it on a desktop, run on the offscreen and
// the X platform: columns that hold the texts the program writes in any
// font, long paths cut in the middle, the keys that close the window as its
// close box does, the list ready for the keys from the start.
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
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

namespace {

// The contrast ratio of two colours, from 1 to 21, as the accessibility
// guidelines define it.
double contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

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
    void aboutBoxKeepsItsLinesWhole();
    void gaugeTextReadsInADarkTheme();
    void sizeAndColumnWidthsComeBack();
    void theDesktopEntryNamesTheWindowsClass();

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
        {1, 50, {QStringLiteral("1 023 bytes"), QStringLiteral("999 999 MB")}},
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
    QVERIFY(form_->isClosed());
    platform::Registry reg(platform::RootKey::LocalMachine);
    QVERIFY(reg.openKeyReadOnly(kSettingsKey));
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

// Each designed line of the about box stands on a line of its own, whole,
// and the box stays on the screen.
void WindowHabitsTest::aboutBoxKeepsItsLinesWhole()
{
    QStringList lines;
    int labelWidth = 0;
    QRect box;
    QTimer::singleShot(0, [&] {
        QMessageBox* shown = nullptr;
        (void)QTest::qWaitFor([&] { return (shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); });
        if (!shown)
            return;
        QTest::qWait(50);
        auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        lines = shown->text().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            if (label && label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
                labelWidth = -1;
        if (labelWidth == 0 && label)
            labelWidth = label->contentsRect().width();
        box = shown->frameGeometry();
        shown->accept();
    });
    form_->OmKlippvy1.userClick();
    QCOMPARE(lines.size(), 6);
    QVERIFY2(labelWidth > 0, "a line is wider than the box's text");
    QVERIFY(window()->screen()->geometry().contains(box.topLeft()));
    QVERIFY(box.width() <= window()->screen()->availableGeometry().width());
}

// In a dark theme (light text) the gauge keeps its silver face and its
// percentage reads on it and on the filled part alike.
void WindowHabitsTest::gaugeTextReadsInADarkTheme()
{
    form_.reset();
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
        dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    init();
    form_->Status.setShowText(true);
    form_->Status.setProgress(15);
    auto* bar = qobject_cast<QProgressBar*>(platform::qt::widget(form_->Status));
    QVERIFY(bar);
    const QPalette p = bar->palette();
    QCOMPARE(p.color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(contrast(p.color(QPalette::Text), p.color(QPalette::Window)) >= 4.5);
    QVERIFY(contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)) >= 4.5);
    QVERIFY(contrast(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)) >= 4.5);
    // As drawn: "3%" over the middle of the silver face, in a colour that
    // reads on it.
    platform::Application::processMessages();
    QTRY_COMPARE(bar->text(), QStringLiteral("3%"));
    const QImage drawn = bar->grab().toImage();
    int readable = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = drawn.width() / 3; x < drawn.width() * 2 / 3; ++x)
            if (contrast(drawn.pixelColor(x, y), QColor(0xC0, 0xC0, 0xC0)) >= 4.5)
                ++readable;
    QVERIFY2(readable >= 10, qPrintable(QString::number(readable)));
    QApplication::setPalette(light);
}

// The window's size and a column the user dragged come back at the next
// start (the headless tests hold the place within the screen).
void WindowHabitsTest::sizeAndColumnWidthsComeBack()
{
    window()->resize(740, 500);
    QTRY_COMPARE(form_->bounds().width, window()->frameGeometry().width());
    list()->header()->resizeSection(2, 301);
    const int designWidth = form_->FilmLista.columns()[2].width;
    QVERIFY(form_->FilmLista.columns()[2].sizedByUser);
    const QSize frame = window()->frameGeometry().size();
    form_->userClose();
    cleanup();
    init();
    QTRY_COMPARE(window()->frameGeometry().size(), frame);
    QCOMPARE(form_->FilmLista.columns()[2].width, designWidth);
    QVERIFY(std::abs(list()->header()->sectionSize(2) - 301) <= 1);
    QVERIFY(!form_->FilmLista.columns()[3].sizedByUser);
}

// Docks and compositors find the desktop entry by the window: its class on
// X is the entry's StartupWMClass and its application id the entry's name,
// also while a batch shows its count in the title.
void WindowHabitsTest::theDesktopEntryNamesTheWindowsClass()
{
    QFile entry(QStringLiteral(KLIPPVY_FIXTURES "/../../data/se.klippvy.Klippvy.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QString windowClass;
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("StartupWMClass="))
            windowClass = QString::fromUtf8(line.mid(15)).trimmed();
    QVERIFY(!windowClass.isEmpty());
    platform::Application::setTitle("Klippvy [1/3]");
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("se.klippvy.Klippvy"));
    QCOMPARE(QCoreApplication::applicationName(), windowClass);
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window()->winId()), QStringLiteral("WM_CLASS")});
        QVERIFY(xprop.waitForFinished(10000));
        const QString shown = QString::fromUtf8(xprop.readAllStandardOutput());
        QVERIFY2(shown.trimmed().endsWith(QLatin1Char('"') + windowClass + QLatin1Char('"')), qPrintable(shown));
    }
    platform::Application::setTitle("Klippvy");
}

QTEST_MAIN(WindowHabitsTest)
#include "window_habits_test.moc"
