// The codec information dialog on the real windows, opened through the
// list's popup: modeless, fixed size, its texts, and its place kept between
// a hide by "Okej!" and the next request.
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <fstream>
#include <memory>

#include "../unit/pe_builder.h"
#include "qt_sandbox.h"
#include "info/info_form.h"
#include "platform/front/application.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"
#include "shell/avi_form.h"

class CodecDialogWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openedFromThePopupBesideTheMainWindow();
    void headingsOfTheGroupEndBeforeTheirValues();
    void coloursReadOnLightAndDarkThemes();

private:
    QTreeView* list() const { return qobject_cast<QTreeView*>(platform::qt::widget(form_->FilmLista)); }
    QWidget* window() const { return platform::qt::widget(*form_); }
    QWidget* dialog() const { return platform::qt::widget(*info_); }
    QString label(const platform::Label& l) const { return qobject_cast<QLabel*>(platform::qt::widget(l))->text(); }
    QPoint cellCentre(int row) const { return list()->visualRect(list()->model()->index(row, 2)).center(); }
    void openThroughPopup(int row);

    QtSandbox sandbox_;
    QString film_;
    QString driver_;
    std::unique_ptr<TAviForm> form_;
    std::unique_ptr<TInfoFrm> info_;
};

void CodecDialogWindowTest::initTestCase()
{
    const QString prefix = sandbox_.filePath(QStringLiteral("prefix"));
    std::ofstream(QFile::encodeName(sandbox_.filePath(QStringLiteral("Codecs.dat"))).constData())
        << "[XVID]\r\nDesc=Xvid & co\r\nDLL=xvidvfw.dll\r\nProvider=Xvid\r\nHomepage=https://xvid.example/\r\n";

    const QString system32 = prefix + QStringLiteral("/drive_c/windows/system32");
    QVERIFY(QDir().mkpath(system32));
    driver_ = system32 + QStringLiteral("/xvidvfw.dll");
    pebuilder::PeOptions pe;
    pe.version = {2, 0, 17, 305};
    std::ofstream(QFile::encodeName(driver_).constData(), std::ios::binary) << pebuilder::peFile(pe);

    film_ = sandbox_.filePath(QStringLiteral("film & ljud.avi"));
    QVERIFY(QFile::copy(QStringLiteral(KLIPPVY_FIXTURES "/xvid_mp3.avi"), film_));
    platform::Application::setTitle("Klippvy");
}

void CodecDialogWindowTest::init()
{
    // As at program start: the main window, then the dialog, hidden.
    form_ = std::make_unique<TAviForm>(QFile::encodeName(sandbox_.filePath(QStringLiteral("Codecs.dat"))).toStdString());
    info_ = std::make_unique<TInfoFrm>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    for (const QString& path : {film_, QStringLiteral(KLIPPVY_FIXTURES "/rawvideo.avi")}) {
        const std::string p = QFile::encodeName(path).toStdString();
        form_->KollaFil(p, form_->FilmLista.addRow(p));
    }
    QCOMPARE(form_->FilmLista.subItem(0, 1), std::string("Xvid & co"));
    QTRY_VERIFY(list()->visualRect(list()->model()->index(1, 0)).isValid());
}

void CodecDialogWindowTest::cleanup()
{
    info_.reset();
    form_.reset();
}

// Selects the row with a click, opens the popup over it and clicks
// "Codec-info...".
void CodecDialogWindowTest::openThroughPopup(int row)
{
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(row));
    QCOMPARE(form_->FilmLista.selectedRow(), row);
    emit list()->customContextMenuRequested(cellCentre(row));
    QMenu* popup = platform::qt::menu(form_->HgKlick);
    QTRY_VERIFY(popup->isVisible());
    QAction* item = platform::qt::action(form_->Info);
    QVERIFY(item->isEnabled());
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
    QTRY_VERIFY(!popup->isVisible());
}

void CodecDialogWindowTest::openedFromThePopupBesideTheMainWindow()
{
    QVERIFY(!info_->showing());
    openThroughPopup(0);
    if (QTest::currentTestFailed())
        return;
    QWidget* d = dialog();
    QVERIFY(d);
    QTRY_VERIFY(d->isVisible());

    // Owned by the main window, so the window manager keeps it above that
    // window, not above some hidden one.
    QVERIFY(d->isWindow());
    QCOMPARE(d->windowHandle()->transientParent(), window()->windowHandle());

    // Modeless: the main window still takes a click through its window.
    QVERIFY(!d->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QTRY_COMPARE(QApplication::activeWindow(), d);
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {},
                      list()->viewport()->mapTo(window(), cellCentre(1)));
    QCOMPARE(form_->FilmLista.selectedRow(), 1);
    QVERIFY(d->isVisible());

    QCOMPARE(d->windowTitle(), QStringLiteral("CODEC-information"));
    QCOMPARE(d->size(), QSize(653, 253));
    QCOMPARE(d->minimumSize(), d->size());
    QCOMPARE(d->maximumSize(), d->size());
    QVERIFY(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    const struct {
        const platform::Label& label;
        QString text;
    } texts[] = {
        {info_->FilLBL, film_},
        {info_->Label1, QStringLiteral("Codec:")},
        {info_->CodecLBL, QStringLiteral("Xvid & co  (FourCC-id: XVID)")},
        {info_->Label2, QStringLiteral("Status:")},
        {info_->CodecStatLBL, QStringLiteral("Finns installerad på datorn  (") + driver_ + QLatin1Char(')')},
        {info_->Label3, QStringLiteral("Installerad version:")},
        {info_->CodecVerLBL, QStringLiteral(" Version: 2.0.17.305")},
        {info_->Label4, QStringLiteral("Vart kan jag ladda ner denna codec?")},
        {info_->CodecWWWLBL, QStringLiteral("https://xvid.example/")},
        {info_->Label5, QStringLiteral("Ljudströmmar:")},
        {info_->LjudStreams, QStringLiteral("1")},
        {info_->Label6, QStringLiteral("Frames:")},
        {info_->AVIFrames, QStringLiteral("6")},
        {info_->Label7, QStringLiteral("LjudCodec:")},
        {info_->LjudCodec, QStringLiteral("MPEG Layer 3")},
    };
    for (const auto& t : texts)
        QCOMPARE(label(t.label), t.text);
    QVERIFY(platform::qt::widget(info_->CodecWWWLBL)->isEnabled());
    QCOMPARE(qobject_cast<QGroupBox*>(platform::qt::widget(info_->GroupBox1))->title(), QStringLiteral("AVI-info"));
    auto* ok = qobject_cast<QPushButton*>(platform::qt::widget(info_->OkBtn));
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("Okej!"));
    QVERIFY(ok->isDefault());

    // First shown centred over the main window, frame and all (a pixel of
    // rounding aside).
    QVERIFY(d->frameGeometry().size() != d->size());
    const QPoint centreOffset = d->frameGeometry().center() - window()->frameGeometry().center();
    QVERIFY2(qAbs(centreOffset.x()) <= 1 && qAbs(centreOffset.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(centreOffset.x()).arg(centreOffset.y())));

    // Moved by the user: the form learns its outer place.
    d->move(d->frameGeometry().topLeft() + QPoint(40, -30));
    const QPoint left = d->frameGeometry().topLeft();
    QTRY_COMPARE(QPoint(info_->bounds().left, info_->bounds().top), left);

    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!d->isVisible());
    QVERIFY(!info_->showing());

    // The next request shows it where it was left, not centred again over
    // the main window, which has moved meanwhile.
    window()->move(window()->frameGeometry().topLeft() + QPoint(25, 15));
    openThroughPopup(0);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(d->isVisible());
    QTRY_COMPARE(d->frameGeometry().topLeft(), left);
    QCOMPARE(d->size(), QSize(653, 253));
    QCOMPARE(label(info_->LjudStreams), QStringLiteral("1"));

    // Escape closes it as its close box does, whichever control has the focus.
    QTRY_COMPARE(QApplication::activeWindow(), d);
    QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    QVERIFY(!d->isVisible());
    QVERIFY(!info_->showing());
    QVERIFY(window()->isVisible());
}

// The group's values stand at x 80, beside headings laid out for a narrow
// face: the face that stands in for it must leave them readable.
void CodecDialogWindowTest::headingsOfTheGroupEndBeforeTheirValues()
{
    info_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    const struct {
        const platform::Label& heading;
        const platform::Label& value;
    } rows[] = {{info_->Label5, info_->LjudStreams}, {info_->Label7, info_->LjudCodec}, {info_->Label6, info_->AVIFrames}};
    for (const auto& r : rows) {
        const QLabel* heading = qobject_cast<QLabel*>(platform::qt::widget(r.heading));
        // At least a space apart, so the heading does not run into its value.
        const int inkRight = heading->x() + heading->fontMetrics().tightBoundingRect(heading->text()).right() +
                             heading->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        QVERIFY2(inkRight <= platform::qt::widget(r.value)->x(),
                 qPrintable(heading->text() + QStringLiteral(" ends at %1 in ").arg(inkRight) + heading->fontInfo().family()));
    }
}

// The designed black headings and blue link on the default light theme;
// under a dark theme the theme's text and link colours, which read there.
void CodecDialogWindowTest::coloursReadOnLightAndDarkThemes()
{
    auto textColour = [](const platform::Label& l) {
        return platform::qt::widget(l)->palette().color(QPalette::Active, QPalette::WindowText);
    };
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Link, QColor(0x6C, 0xB4, 0xFF));
    for (const bool isDark : {false, true}) {
        QApplication::setPalette(isDark ? dark : light);
        info_ = std::make_unique<TInfoFrm>();
        info_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
        const QColor background = dialog()->palette().color(QPalette::Window);
        for (const platform::Label* l : {&info_->Label1, &info_->Label4, &info_->CodecLBL, &info_->Label5,
                                         &info_->CodecWWWLBL}) {
            const QColor c = textColour(*l);
            const double ratio = platform::qt::contrast(c, background);
            QVERIFY2(ratio >= 4.5, qPrintable(c.name() + QStringLiteral(" on ") + background.name()));
        }
        if (isDark) {
            QCOMPARE(textColour(info_->Label1), dark.color(QPalette::WindowText));
            QCOMPARE(textColour(info_->CodecWWWLBL), dark.color(QPalette::Link));
        } else {
            QCOMPARE(textColour(info_->Label1), QColor(Qt::black));
            QCOMPARE(textColour(info_->CodecWWWLBL), QColor(Qt::blue));
        }
    }
    QApplication::setPalette(light);
}

QTEST_MAIN(CodecDialogWindowTest)
#include "codec_dialog_window_test.moc"
