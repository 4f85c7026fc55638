// The real main window on the Qt backend: columns, menus, gauge, Escape,
// row texts, the filling column, the busy state, what a batch paints and
// closing.
#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <fstream>
#include <memory>

#include "platform/front/application.h"
#include "platform/ui/qt/qt_backend.h"
#include "shell/avi_form.h"
#include "open_dialog_driver.h"
#include "qt_sandbox.h"

namespace {

// The menu as text: "caption" per item, "-" for a separator, a submenu's
// items after ": ", "[x]" for a ticked item.
QString describe(QAction* a)
{
    if (a->isSeparator())
        return QStringLiteral("-");
    QString s = a->text();
    if (a->isCheckable() && a->isChecked())
        s += QStringLiteral(" [x]");
    if (QMenu* m = a->menu()) {
        QStringList items;
        for (QAction* sub : m->actions())
            items << describe(sub);
        s += QStringLiteral(": ") + items.join(QStringLiteral(" | "));
    }
    return s;
}

// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outerFrameCentredOnScreen();
    void columns();
    void menus();
    void gauge();
    void escapeReachesKeyHandlerFromTheList();
    void rowTexts_data();
    void rowTexts();
    void fillColumnFollowsTheWindow();
    void selectionAndPopup();
    void busyState();
    void batchPaintsOnlyWhatChanged();
    void droppedFolderIsCheckedWithItsRowsInSight();
    void shortcuts();
    void copyAndPopupWithSeveralRowsSelected();
    void closingEndsTheLoop();

private:
    QTreeView* list() const { return qobject_cast<QTreeView*>(platform::qt::widget(form_->FilmLista)); }
    QWidget* window() const { return platform::qt::widget(*form_); }

    QtSandbox sandbox_;  // an empty Wine prefix and a settings directory of the test's own
    std::unique_ptr<TAviForm> form_;
};

void MainWindowTest::initTestCase()
{
    std::ofstream(QFile::encodeName(sandbox_.filePath(QStringLiteral("Codecs.dat"))).constData())
        << "[XVID]\r\nDesc=Xvid MPEG-4\r\nDLL=xvidvfw.dll\r\nProvider=Xvid\r\nHomepage=https://www.xvid.com/\r\n";
    platform::Application::setTitle("Klippvy");
}

void MainWindowTest::init()
{
    form_ = std::make_unique<TAviForm>(QFile::encodeName(sandbox_.filePath(QStringLiteral("Codecs.dat"))).toStdString());
    form_->show();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void MainWindowTest::cleanup()
{
    form_.reset();
}

void MainWindowTest::outerFrameCentredOnScreen()
{
    QCOMPARE(window()->windowTitle(), QStringLiteral("Klippvy 0.2"));
    QCOMPARE(window()->windowIconText(), QStringLiteral("Klippvy"));
    QTRY_COMPARE(window()->frameGeometry().size(), QSize(716, 480));
    const QRect screen = window()->screen()->availableGeometry();
    QCOMPARE(window()->frameGeometry().topLeft(),
             screen.topLeft() + QPoint((screen.width() - 716) / 2, (screen.height() - 480) / 2));
    QCOMPARE(form_->bounds().width, 716);
}

void MainWindowTest::columns()
{
    const struct {
        const char* caption;
        Qt::Alignment align;
        int width; // 0: the column that fills
    } expected[] = {
        {"Filnamn", Qt::AlignLeft, 0},       {"Storlek", Qt::AlignRight, 50}, {"CODEC/Format", Qt::AlignHCenter, 230},
        {"Upplösning", Qt::AlignHCenter, 65}, {"Längd", Qt::AlignLeft, 58},   {"FPS", Qt::AlignLeft, 45},
        {"Ljud", Qt::AlignRight, 32},
    };
    form_->FilmLista.addRow("row");
    const QAbstractItemModel* model = list()->model();
    QCOMPARE(model->columnCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const auto& e = expected[i];
        QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), QString::fromUtf8(e.caption));
        const auto headerAlign = model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        const auto cellAlign = model->index(0, i).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        QCOMPARE(headerAlign & Qt::AlignHorizontal_Mask, e.align);
        QCOMPARE(cellAlign & Qt::AlignHorizontal_Mask, e.align);
        // The designed width, or wider where the font needs it (the window
        // habits test holds the fitted widths).
        if (e.width)
            QVERIFY(list()->header()->sectionSize(i) >= e.width);
    }
    QVERIFY(!list()->header()->sectionsClickable());
    QCOMPARE(list()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(list()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list()->font().pixelSize(), 11);
}

void MainWindowTest::menus()
{
    QMenuBar* bar = platform::qt::menuBar(*form_);
    QVERIFY(bar);
    QStringList tops;
    for (QAction* a : bar->actions())
        tops << describe(a);
    const QStringList expected = {
        QStringLiteral("&Arkiv: &Kontrollera fil(er)... | - | &Avsluta"),
        QStringLiteral("Listan: Rensa..."),
        QStringLiteral("Inställningar: Kolla längd på MPEG-filer [x] | Läs MP4, MKV och andra filmformat [x] | - | "
                       "Välj Uppspelnings(förhandsgransknings)program..."),
        QStringLiteral("&Hjälp: &Om Klippvy..."),
    };
    QCOMPARE(tops, expected);

    // The option flips through its handler, and the action follows the front.
    QAction* cmpeg = platform::qt::action(form_->CMPEG);
    cmpeg->trigger();
    QVERIFY(!form_->CMPEG.checked());
    QVERIFY(!cmpeg->isChecked());
    cmpeg->trigger();
    QVERIFY(form_->CMPEG.checked());
    QVERIFY(cmpeg->isChecked());

    QStringList popup;
    for (QAction* a : platform::qt::menu(form_->HgKlick)->actions())
        popup << describe(a);
    QCOMPARE(popup, (QStringList{QStringLiteral("Spela upp/Förhandsgranska"), QStringLiteral("-"),
                                 QStringLiteral("Codec-info...")}));
}

void MainWindowTest::gauge()
{
    auto* bar = qobject_cast<QProgressBar*>(platform::qt::widget(form_->Status));
    QVERIFY(bar);
    QVERIFY(!bar->isTextVisible());
    QCOMPARE(bar->maximum(), 500);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->height(), 26);
    QCOMPARE(bar->width(), window()->width());
    // Aligned to the bottom edge, with the list above it.
    QCOMPARE(bar->geometry().bottom(), bar->parentWidget()->rect().bottom());
    QCOMPARE(list()->geometry().bottom() + 1, bar->geometry().top());

    form_->Status.setProgress(250);
    QTRY_COMPARE(bar->value(), 250);
}

void MainWindowTest::escapeReachesKeyHandlerFromTheList()
{
    QApplication::setActiveWindow(window());
    QVERIFY(QTest::qWaitForWindowActive(window()));
    list()->setFocus();
    QTRY_VERIFY(list()->hasFocus());
    // Each key press as the system delivers it, to the window with the list
    // focused; the handler counts the Escapes it sees.
    int escapes = 0;
    form_->onKeyDown = [&](int key) {
        escapes += key == platform::keys::Escape;
        form_->FormKeyDown(key);
    };
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window()->windowHandle(), key, modifiers);
    };

    // No scan running: Escape changes nothing.
    press(Qt::Key_Escape);
    QVERIFY(!form_->Avbryt);
    QCOMPARE(escapes, 1);

    form_->Avbrytbar = true;
    press(Qt::Key_A);
    QVERIFY(!form_->Avbryt);
    press(Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(form_->Avbryt);
    QCOMPARE(escapes, 2);

    // Escape closes the row popup and is the popup's; the next Escape is
    // a new press and reaches the handler, once, as does the one after it.
    form_->Avbryt = false;
    form_->FilmLista.addRow("/films/a.avi");
    QMenu* popup = platform::qt::menu(form_->HgKlick);
    for (int round = 0; round < 2; ++round) {
        emit list()->customContextMenuRequested(QPoint(5, 5));
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(!form_->Avbryt);
        QCOMPARE(escapes, 2 + round);
        press(Qt::Key_Escape);
        QVERIFY(form_->Avbryt);
        QCOMPARE(escapes, 3 + round);
        form_->Avbryt = false;
    }
    press(Qt::Key_Escape);
    QCOMPARE(escapes, 5);
}

void MainWindowTest::rowTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero bytes") << QByteArray("Okänd CODEC [\0\0\0\0]", sizeof("Okänd CODEC [\0\0\0\0]") - 1) << QStringLiteral("Okänd CODEC [    ]");
    QTest::newRow("tab, CR LF and DEL") << QByteArray("a\tb\r\nc\x7f") << QStringLiteral("a b  c ");
    QTest::newRow("plain") << QByteArray("64 X 48") << QStringLiteral("64 X 48");
}

void MainWindowTest::rowTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);
    const std::string s(text.constData(), static_cast<std::size_t>(text.size()));
    const int row = form_->FilmLista.addRow(s);
    form_->FilmLista.setSubItem(row, 1, s);
    const QAbstractItemModel* model = list()->model();
    QCOMPARE(model->index(row, 0).data().toString(), shown);
    QTRY_COMPARE(model->index(row, 2).data().toString(), shown);
}

void MainWindowTest::fillColumnFollowsTheWindow()
{
    QHeaderView* header = list()->header();
    auto others = [&] {
        int sum = 0;
        for (int i = 1; i < header->count(); ++i)
            sum += header->sectionSize(i);
        return sum;
    };
    QTRY_COMPARE(header->sectionSize(0), list()->viewport()->width() - others());

    const int before = header->sectionSize(0);
    window()->resize(window()->width() + 200, window()->height());
    QTRY_COMPARE(header->sectionSize(0), before + 200);

    // A user who widens another column takes the width from the filling one.
    header->resizeSection(2, 330);
    QCOMPARE(header->sectionSize(0), before + 100);
    // No column goes below its minimum width.
    header->resizeSection(2, 5);
    QCOMPARE(header->sectionSize(2), 40);

    window()->resize(300, window()->height());
    QTRY_COMPARE(header->sectionSize(0), 50);
}

void MainWindowTest::selectionAndPopup()
{
    form_->FilmLista.addRow("/films/a.avi");
    const int row = form_->FilmLista.addRow("/films/b.avi");
    form_->FilmLista.setSubItem(row, 1, "Xvid MPEG-4");
    QTRY_VERIFY(list()->visualRect(list()->model()->index(row, 0)).isValid());

    // Before the menu opens its handler sets the items: with no row
    // selected (the first rows come selected) both are disabled.
    QCOMPARE(form_->FilmLista.selectedRow(), 0);
    form_->FilmLista.setSelectedRow(-1);
    QMenu* popup = platform::qt::menu(form_->HgKlick);
    emit list()->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(popup->isVisible());
    QVERIFY(!platform::qt::action(form_->Play)->isEnabled());
    QVERIFY(!platform::qt::action(form_->Info)->isEnabled());
    popup->hide();

    const QRect cell = list()->visualRect(list()->model()->index(row, 3));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(form_->FilmLista.selectedRow(), row);
    QVERIFY(list()->selectionModel()->isRowSelected(row, {}));
    // A double click changes nothing.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(form_->FilmLista.rowCount(), 2);
    QCOMPARE(form_->FilmLista.selectedRow(), row);

    emit list()->customContextMenuRequested(cell.center());
    QTRY_VERIFY(popup->isVisible());
    QVERIFY(platform::qt::action(form_->Play)->isEnabled());
    QVERIFY(platform::qt::action(form_->Info)->isEnabled());
    popup->hide();

    // A click below the rows, with either button, leaves no row selected.
    const QPoint below(cell.center().x(), cell.bottom() + 3 * cell.height());
    QVERIFY(!list()->indexAt(below).isValid());
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(form_->FilmLista.selectedRow(), row);
        QTest::mouseClick(list()->viewport(), button, {}, below);
        QCOMPARE(form_->FilmLista.selectedRow(), -1);
        QVERIFY(!list()->selectionModel()->hasSelection());
    }

    form_->FilmLista.clear();
    QCOMPARE(list()->model()->rowCount(), 0);
    QCOMPARE(form_->FilmLista.selectedRow(), -1);
}

void MainWindowTest::busyState()
{
    QMenuBar* bar = platform::qt::menuBar(*form_);
    form_->Upptagen(true);
    QCOMPARE(list()->viewport()->cursor().shape(), Qt::BusyCursor);
    for (QAction* a : bar->actions())
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(platform::qt::menu(form_->HgKlick)->isEnabled());
    form_->Upptagen(false);
    QCOMPARE(list()->viewport()->cursor().shape(), Qt::ArrowCursor);
    for (QAction* a : bar->actions())
        QVERIFY(a->isEnabled());
}

void MainWindowTest::batchPaintsOnlyWhatChanged()
{
    // Rows of an earlier batch fill the list, so the new rows are out of
    // sight; each small file goes through the MPEG scan, which shows and
    // hides the gauge's text.
    for (int i = 0; i < 60; ++i)
        form_->FilmLista.addRow("/films/old" + std::to_string(i) + ".avi");
    QTRY_VERIFY(!list()->visualRect(list()->model()->index(59, 0)).intersects(list()->viewport()->rect()));
    QTemporaryDir films;
    QVERIFY(films.isValid());
    constexpr int kFiles = 40;
    QString typed;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("f%1.mpg").arg(i);
        std::ofstream(QFile::encodeName(films.filePath(name)).constData()) << std::string(2000, 'x');
        typed += QLatin1Char('"') + name + QStringLiteral("\" ");
    }
    // Paints are counted from the Return that starts the batch, and the
    // batch's time bounds them: the deferred updates reach Qt at most once
    // per 15 ms, however long a slow (sanitized, loaded) run takes.
    PaintCount rows(list()->viewport());
    PaintCount gauge(platform::qt::widget(form_->Status));
    QElapsedTimer batch;
    QTimer::singleShot(0, [&] {
        QDialog* d = nullptr;
        (void)QTest::qWaitFor([&] { return (d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr; });
        if (!d)
            return;
        opendialog::openFolder(*d, films.path());
        auto* name = opendialog::nameField(*d);
        if (!name) {
            d->reject();
            return;
        }
        name->setText(typed);
        rows.count = gauge.count = 0;
        batch.start();
        QTest::keyClick(name, Qt::Key_Return);
    });

    platform::qt::action(form_->ppna1)->trigger();
    QVERIFY(batch.isValid());
    const qint64 ms = batch.elapsed();
    const qint64 flushes = ms / 15 + 1; // the most the interval allows: one at once, then one per 15 ms

    QCOMPARE(form_->FilmLista.rowCount(), 60 + kFiles);
    QCOMPARE(QString::fromStdString(form_->FilmLista.subItem(60 + kFiles - 1, 1)), QStringLiteral("Okänd"));
    // Rows out of sight are not painted, and the gauge's changes are shown
    // with the deferred updates instead of each painting the bar at once:
    // a paint per flush, and a few for the dialog closing and the end.
    const QString counts = QStringLiteral("%1 row and %2 gauge paints in %3 ms")
                               .arg(rows.count).arg(gauge.count).arg(ms);
    QVERIFY2(rows.count <= flushes + 3, qPrintable(counts));
    QVERIFY2(gauge.count <= flushes + 3, qPrintable(counts));
}

void MainWindowTest::droppedFolderIsCheckedWithItsRowsInSight()
{
    for (int i = 0; i < 60; ++i)
        form_->FilmLista.addRow("/films/old" + std::to_string(i) + ".avi");
    QTemporaryDir films;
    QVERIFY(films.isValid());
    QVERIFY(QDir(films.path()).mkdir(QStringLiteral("inre")));
    QVERIFY(QFile::copy(QStringLiteral(KLIPPVY_FIXTURES "/xvid_mp3.avi"), films.filePath(QStringLiteral("b.avi"))));
    QVERIFY(QFile::copy(QStringLiteral(KLIPPVY_FIXTURES "/rawvideo.avi"), films.filePath(QStringLiteral("inre/a.avi"))));

    // A real drop on the list, as a file manager makes it.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(films.path())});
    QWidget* target = list()->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());

    QTRY_COMPARE(form_->FilmLista.rowCount(), 62);
    QTRY_VERIFY(form_->Arkiv1.enabled());
    QCOMPARE(QString::fromStdString(form_->FilmLista.caption(60)), films.filePath(QStringLiteral("b.avi")));
    QCOMPARE(QString::fromStdString(form_->FilmLista.caption(61)), films.filePath(QStringLiteral("inre/a.avi")));
    QCOMPARE(form_->FilmLista.subItem(60, 1), std::string("Xvid MPEG-4"));
    // The last row checked was brought into sight.
    QTRY_VERIFY(list()->visualRect(list()->model()->index(61, 0)).intersects(list()->viewport()->rect()));

    // Something that is no local file is refused.
    QMimeData text;
    text.setText(QStringLiteral("hej"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &refused);
    QVERIFY(!refused.isAccepted());
}

void MainWindowTest::shortcuts()
{
    QCOMPARE(platform::qt::action(form_->ppna1)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(platform::qt::action(form_->Avsluta1)->shortcut(), QKeySequence());
    QCOMPARE(platform::qt::action(form_->OmKlippvy1)->shortcut(), QKeySequence(QStringLiteral("F1")));
    QApplication::setActiveWindow(window());
    QVERIFY(QTest::qWaitForWindowActive(window()));
    list()->setFocus();

    // Pressed as the system delivers them: F1 shows the about box, Ctrl+O
    // the open dialog; during a batch (menus disabled) neither works.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool busy;
        const char* expected; // the title of the modal window, empty: none
    } cases[] = {
        {Qt::Key_O, Qt::ControlModifier, false, "Välj en eller fler filer att kolla..."},
        {Qt::Key_F1, Qt::NoModifier, false, "Om Klippvy..."},
        {Qt::Key_F1, Qt::NoModifier, true, ""},
        {Qt::Key_O, Qt::ControlModifier, true, ""},
    };
    for (const auto& c : cases) {
        form_->Upptagen(c.busy);
        QApplication::setActiveWindow(window());
        QVERIFY(QTest::qWaitForWindowActive(window()));
        // Whatever modal window comes up is noted and closed.
        QString seen;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && seen.isEmpty()) {
                seen = modal->windowTitle();
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            }
        });
        watcher.start(10);
        QTest::keyClick(window()->windowHandle(), c.key, c.modifiers);
        QTest::qWait(100);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        watcher.stop();
        QCOMPARE(seen, QString::fromUtf8(c.expected));
    }
    form_->Upptagen(false);
}

void MainWindowTest::copyAndPopupWithSeveralRowsSelected()
{
    form_->FilmLista.addRow("/films/a.avi");
    form_->FilmLista.addRow("/films/b\tc.avi");
    form_->FilmLista.addRow("/films/d.mpg");
    const std::vector<std::string> subs{"1 KB", "Xvid MPEG-4", "64 X 48", "00:00:01", "25.000", "Ja"};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 6; ++k)
            form_->FilmLista.setSubItem(r, k, subs[static_cast<std::size_t>(k)]);
    QTRY_VERIFY(list()->visualRect(list()->model()->index(2, 0)).isValid());
    QApplication::setActiveWindow(window());
    QVERIFY(QTest::qWaitForWindowActive(window()));
    list()->setFocus();
    auto cell = [&](int row) { return list()->visualRect(list()->model()->index(row, 2)).center(); };

    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell(0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(1));
    QCOMPARE(form_->FilmLista.selectedRows(), (std::vector<int>{0, 1}));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    const QString row = QStringLiteral("\t1 KB\tXvid MPEG-4\t64 X 48\t00:00:01\t25.000\tJa\n");
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Filnamn\tStorlek\tCODEC/Format\tUpplösning\tLängd\tFPS\tLjud\n") +
                 QStringLiteral("/films/a.avi") + row + QStringLiteral("/films/b c.avi") + row);

    // A right click on the first of the two keeps both selected and makes
    // it the row the popup's commands act on.
    int popups = 0;
    form_->HgKlick.onPopup = [&] {
        ++popups;
        form_->HgKlickPopup();
    };
    QMenu* popup = platform::qt::menu(form_->HgKlick);
    QTest::mousePress(list()->viewport(), Qt::RightButton, {}, cell(0));
    QTest::mouseRelease(list()->viewport(), Qt::RightButton, {}, cell(0));
    QCOMPARE(form_->FilmLista.selectedRows(), (std::vector<int>{0, 1}));
    QCOMPARE(form_->FilmLista.selectedRow(), 0);

    // The Menu key and Shift+F10 open the popup, once each.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        popups = 0;
        QTest::keyClick(window()->windowHandle(), k.key, k.modifiers);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popups, 1);
        popup->hide();
        QTRY_VERIFY(!popup->isVisible());
    }
}

void MainWindowTest::closingEndsTheLoop()
{
    // The close box goes through the close query, which keeps the window's
    // state; the window hides and the message loop, not yet running, ends
    // as soon as it starts.
    QVERIFY(window()->close() == false);
    QVERIFY(!window()->isVisible());
    QVERIFY(!form_->showing());
    QVERIFY(form_->isClosed());
    platform::Application::run(*form_);
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
