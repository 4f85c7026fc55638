// The Qt backend's forms and controls with real widgets: key preview,
// default button, labels, group box, fixed dialog, gauge, and the message
// loop ending while a handler processes events.
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QWindow>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

#include "platform/front/application.h"
#include "platform/front/form.h"
#include "platform/front/gauge.h"
#include "platform/front/list_view.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/front/widgets.h"

using namespace platform;

// Builds small forms from the platform's front classes, shows them as real Qt widgets and checks
// the bridge both ways: a property set on a front object has to arrive at its widget, and a key or
// click sent to the widget has to arrive at the front object's handler. The tests with a form keep
// it on the stack and declare its controls after it, so the controls are destroyed first. They ask
// qt::widget() for the widget behind a control after show(), and wait for the window to be exposed
// where focus, geometry or input matters. The remaining tests exercise the static Application
// calls: the message loop, event rounds and the end of the process.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void keyPreviewSeesEachKeyOnce();
    void cellCutShortHasItsWholeTextAsTooltip();
    void enterPressesTheDefaultButton();
    void labelTexts_data();
    void labelTexts();
    void labelSizedToTextAndClickable();
    void fixedDialogWithGroupBox();
    void gaugeWithLargeMaximum();
    void quitFromHandlerThatProcessesEvents();
    void unthrottledCallHandlesWhatWaits();
    void propertyChangesAfterShowReachTheWidgets();
    void endAfterTheLoopEndsTheProcess();
};

// Records what the form's key handler gets while the list holds the focus, first with key preview
// on and then with it off.
void ControlsTest::keyPreviewSeesEachKeyOnce()
{
    Form form;
    ListView list(&form);
    list.setDock(Dock::Fill);
    list.addColumn({"A"});
    form.setBounds({0, 0, 300, 200});
    std::vector<int> keys;
    form.onKeyDown = [&](int key) { keys.push_back(key); };
    form.show();
    QWidget* view = qt::widget(list);
    QVERIFY(QTest::qWaitForWindowExposed(qt::widget(form)));

    // The keys as the system delivers them, to the window with the list
    // focused: Escape is handed on to the window by the list, which ignores it.
    view->setFocus();
    // Keys sent to the QWindow take Qt's ordinary route to the focused widget. Sent straight to
    // the list or the form they would skip the part of the route where a key could be reported
    // twice.
    QWindow* window = qt::widget(form)->windowHandle();
    form.setKeyPreview(true);
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_B, Qt::ShiftModifier);
    // Comparing the whole vector catches a missing key, a doubled one and a separate report for
    // Shift. Letters arrive as upper-case character codes. The local vector does not hide the
    // namespace of the same name, because a name before :: is looked up among namespaces, types
    // and templates only.
    QCOMPARE(keys, (std::vector<int>{keys::Escape, keys::Enter, 'B'}));

    form.setKeyPreview(false);
    QTest::keyClick(window, Qt::Key_Escape);
    // Still three entries: with preview off, the second Escape never reaches the form's handler.
    QCOMPARE(keys.size(), std::size_t{3});
}

// A size in the 50-pixel column is cut short; hovering shows the whole
// text, and a cell that fits shows no tooltip.
void ControlsTest::cellCutShortHasItsWholeTextAsTooltip()
{
    Form form;
    ListView list(&form);
    list.setDock(Dock::Fill);
    list.addColumn({"Fil", Align::Left, 200});
    list.addColumn({"Storlek", Align::Right, 50});
    const int row = list.addRow("a.avi");
    // Sub-item 0 is the first column after the row's own text, so the size lands in model column
    // 1, the one that is 50 pixels wide.
    list.setSubItem(row, 0, "1 922 KB");
    form.setBounds({0, 0, 300, 200});
    form.show();
    auto* view = static_cast<QTreeView*>(qt::widget(list));
    QVERIFY(QTest::qWaitForWindowExposed(qt::widget(form)));
    QTRY_COMPARE(view->model()->rowCount(), 1);

    // Sends the tooltip request itself, so that the test need not move the mouse and wait for the
    // hover delay. The position is given relative to the viewport, because that is the widget an
    // item view takes its mouse and help events on.
    const auto hover = [&](int column) {
        const QPoint at = view->visualRect(view->model()->index(0, column)).center();
        QHelpEvent tip(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &tip);
    };
    hover(1);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("1 922 KB"));
    // The tooltip of the size is still up here, so this also checks that moving on to a cell that
    // fits takes the old text away.
    hover(0);
    QTRY_VERIFY(!QToolTip::isVisible());

    // Widened so that the size fits, it has no tooltip either.
    view->header()->resizeSection(1, 150);
    hover(1);
    QTRY_VERIFY(!QToolTip::isVisible());
}

// Return and the keypad's Enter are different key codes in Qt. The first is tried with the default
// button enabled, the second with it disabled.
void ControlsTest::enterPressesTheDefaultButton()
{
    Form form;
    Button other(&form);
    Button ok(&form);
    // The button created second is made the default, so the test cannot pass merely because the
    // first button of a form is picked.
    ok.setDefault(true);
    ok.setBounds({10, 40, 80, 25});
    other.setBounds({10, 10, 80, 25});
    int clicks = 0;
    ok.onClick = [&] { ++clicks; };
    form.setBounds({0, 0, 200, 100});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(qt::widget(form)));
    QVERIFY(static_cast<QPushButton*>(qt::widget(ok))->isDefault());

    QTest::keyClick(qt::widget(form), Qt::Key_Return);
    QCOMPARE(clicks, 1);
    ok.setEnabled(false);
    QTest::keyClick(qt::widget(form), Qt::Key_Enter);
    // The count stays at 1: a disabled default button swallows no click, and the other button is
    // not pressed in its place.
    QCOMPARE(clicks, 1);
}

// Each row gives the accelerator setting, the caption as set on the front label and the text the
// QLabel must then hold. The zero byte row passes its length of 3 explicitly, since the string
// would otherwise end after the "a".
void ControlsTest::labelTexts_data()
{
    QTest::addColumn<bool>("showAccel");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("data text keeps &") << false << QStringLiteral("Tom & Jerry &&") << QStringLiteral("Tom & Jerry &&");
    QTest::newRow("accelerator mark") << true << QStringLiteral("&Codec") << QStringLiteral("Codec");
    QTest::newRow("doubled mark") << true << QStringLiteral("A && B") << QStringLiteral("A & B");
    QTest::newRow("markup stays text") << false << QStringLiteral("<b>x</b>") << QStringLiteral("<b>x</b>");
    QTest::newRow("zero byte") << false << QString::fromUtf8("a\0b", 3) << QStringLiteral("a b");
}

void ControlsTest::labelTexts()
{
    QFETCH(bool, showAccel);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    Form form;
    Label label(&form);
    label.setShowAccelChar(showAccel);
    const QByteArray utf8 = caption.toUtf8();
    // Built from pointer and length so that a zero byte inside the caption survives; from the
    // pointer alone, "a\0b" would arrive as "a".
    label.setCaption(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    form.show();
    auto* w = qobject_cast<QLabel*>(qt::widget(label));
    QVERIFY(w);
    QCOMPARE(w->text(), shown);
    // With Qt's automatic text format, "<b>x</b>" would be taken for rich text and shown as a bold
    // x.
    QCOMPARE(w->textFormat(), Qt::PlainText);
}

// Follows a link-like label from its properties to its clicks. The width and height of 0 in its
// bounds are placeholders, as automatic sizing replaces them with the size of the text.
void ControlsTest::labelSizedToTextAndClickable()
{
    Form form;
    Label link(&form);
    link.setBounds({34, 176, 0, 0});
    Font f;
    f.underline = true;
    f.colour = colours::Blue;
    link.setFont(f);
    link.setCursor(Cursor::HandPoint);
    link.setHint("Klicka här");
    link.setCaption("x");
    int clicks = 0;
    link.onClick = [&] { ++clicks; };
    form.setBounds({0, 0, 400, 300});
    form.show();
    auto* w = qobject_cast<QLabel*>(qt::widget(link));
    QVERIFY(QTest::qWaitForWindowExposed(qt::widget(form)));

    // Taken with the one-letter caption, as the measure for the longer caption set while the form
    // is already on screen.
    const int narrow = w->width();
    link.setCaption("https://www.example.org/a/long/address");
    QVERIFY(w->width() > narrow);
    QCOMPARE(w->size(), w->sizeHint());
    // Growing with the text must leave the top left corner where the bounds put it.
    QCOMPARE(w->pos(), QPoint(34, 176));
    QVERIFY(w->font().underline());
    QCOMPARE(w->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QCOMPARE(w->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(w->toolTip(), QStringLiteral("Klicka här"));

    QTest::mouseClick(w, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    link.setEnabled(false);
    QVERIFY(!w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

// Checks a dialog of fixed size together with docking and nesting: one label docked to the top
// edge, and another inside a group box.
void ControlsTest::fixedDialogWithGroupBox()
{
    Form dialog;
    Label top(&dialog);
    top.setDock(Dock::Top);
    // Only the height of 28 counts for a control docked to the top. The width of 10 gives way to
    // the dialog's 653, hence the rectangle of 653 by 28 expected below.
    top.setBounds({0, 0, 10, 28});
    top.setAutoSize(false);
    GroupBox group(&dialog);
    group.setBounds({470, 30, 181, 221});
    group.setCaption("AVI-info");
    Label inner(&group);
    inner.setBounds({80, 48, 0, 0});
    inner.setCaption("X");
    dialog.setCaption("CODEC-information");
    dialog.setClientSize(653, 253);
    dialog.setBounds({0, 0, 653, 253});
    dialog.setBorderStyle(BorderStyle::FixedDialog);
    dialog.show();
    QWidget* w = qt::widget(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(w));

    QCOMPARE(w->size(), QSize(653, 253));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QCOMPARE(qt::widget(top)->geometry(), QRect(0, 0, 653, 28));
    QCOMPARE(static_cast<QGroupBox*>(qt::widget(group))->title(), QStringLiteral("AVI-info"));
    QCOMPARE(qt::widget(inner)->parentWidget(), qt::widget(group));
    // The inner label's position counts from the group box, not from the dialog: it stays 80, 48
    // although the box itself lies at 470, 30.
    QCOMPARE(qt::widget(inner)->pos(), QPoint(80, 48));

    // A move by the user is the form's new place; a later show keeps it.
    w->move(120, 90);
    // The move comes back to the form through an event, so the first comparison waits for it. The
    // second needs no wait, as both coordinates belong to the same move.
    QTRY_COMPARE(dialog.bounds().left, 120);
    QCOMPARE(dialog.bounds().top, 90);
    dialog.hide();
    QVERIFY(!w->isVisible());
    dialog.show();
    QCOMPARE(w->frameGeometry().topLeft(), QPoint(120, 90));
}

// QProgressBar counts in int, up to 2,147,483,647, while the gauge takes 64-bit values, so large
// ranges have to be scaled down on the way to the bar.
void ControlsTest::gaugeWithLargeMaximum()
{
    Form form;
    Gauge gauge(&form);
    gauge.setBounds({0, 0, 200, 26});
    form.show();
    auto* bar = qobject_cast<QProgressBar*>(qt::widget(gauge));
    QVERIFY(bar);

    // 6,000,000,000 of 8,000,000,000 is 75 percent, though neither number fits an int. With
    // INT64_MAX / 4, multiplying the progress by 100 first would overflow 64 bits. A maximum of 0
    // must give 0 percent without a division by zero.
    const struct {
        std::int64_t max;
        std::int64_t progress;
        int percent;
    } cases[] = {
        {500, 250, 50},
        {8'000'000'000LL, 6'000'000'000LL, 75},
        {INT64_MAX, INT64_MAX / 4, 25},
        {0, 10, 0},
    };
    for (const auto& c : cases) {
        gauge.setMaxValue(c.max);
        gauge.setProgress(c.progress);
        Application::processMessages();
        QTRY_COMPARE(bar->text(), QString::number(c.percent) + QLatin1Char('%'));
        // An empty range from 0 to 0 would turn the bar into Qt's busy indicator, so even a
        // maximum of 0 must leave a real range.
        QVERIFY(bar->maximum() > bar->minimum());
        // The filled part is checked apart from the text, since the two could disagree after
        // scaling.
        QCOMPARE(qRound(100.0 * bar->value() / bar->maximum()), c.percent);
    }
    gauge.setShowText(false);
    QTRY_VERIFY(!bar->isTextVisible());
}

void ControlsTest::quitFromHandlerThatProcessesEvents()
{
    // A long handler processes events; the user closes the main window in
    // the middle of it. The loop ends once the handler has returned.
    Form form;
    form.setMainForm(true);
    form.setBounds({0, 0, 200, 100});
    form.show();
    bool handlerDone = false;
    bool gaveUp = false;
    // Set up before the loop exists; with a delay of 0 it fires once Application::run() handles
    // events, so the lambda runs as a handler inside the loop.
    QTimer::singleShot(0, [&] {
        // Queued, so the close happens within one of the processMessages() calls below and not
        // before the handler has begun to wait.
        QMetaObject::invokeMethod(qt::widget(form), "close", Qt::QueuedConnection);
        QElapsedTimer t;
        t.start();
        // The time limit keeps a form that stays open from holding the handler forever; the check
        // of showing() after the loop then reports it.
        while (form.showing() && t.elapsed() < 5000)
            Application::processMessages();
        handlerDone = true;
    });
    QTimer::singleShot(10000, [&] {
        gaveUp = true;
        QCoreApplication::exit(1);
    });
    Application::run(form);
    QVERIFY(!gaveUp);
    QVERIFY(handlerDone);
    QVERIFY(!form.showing());
    QVERIFY(Application::quitRequested());
}

void ControlsTest::unthrottledCallHandlesWhatWaits()
{
    // Right after a scan's throttled calls, the call between two files must
    // still handle a key that waits, while nothing is being scanned.
    for (int round = 0; round < 3; ++round) {
        // Makes an event round happen just now, which is the state in which a throttled call could
        // skip its work.
        Application::processMessages(Application::Pace::Throttled);
        bool handled = false;
        // A queued call to the application object stands in for the waiting key: it runs only when
        // events are handled.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&handled] { handled = true; }, Qt::QueuedConnection);
        Application::processMessages();
        QVERIFY(handled);
    }
}

// Every kind of property changed after the form was shown reaches its
// widget at once, not with some later, unrelated repaint.
void ControlsTest::propertyChangesAfterShowReachTheWidgets()
{
    Form form;
    Label label(&form);
    Button button(&form);
    Gauge gauge(&form);
    label.setBounds({10, 10, 120, 20});
    label.setAutoSize(false);
    label.setCaption("&Text");
    button.setBounds({10, 40, 80, 25});
    // A width of 0 lets the docking case show a real change, as the gauge has to grow to the full
    // width of its parent.
    gauge.setBounds({0, 0, 0, 20});
    form.setBounds({0, 0, 300, 200});
    form.show();
    QWidget* window = qt::widget(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* qlabel = static_cast<QLabel*>(qt::widget(label));
    auto* qbutton = static_cast<QPushButton*>(qt::widget(button));
    QWidget* bar = qt::widget(gauge);

    // Each case names a property, changes it and tells whether the widget shows it. The cases
    // share the controls and run in order, so hiding the label comes after its other cases. The
    // colour 0x102030 splits into red 0x10, green 0x20 and blue 0x30, and the font height -20
    // means 20 pixels.
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<bool()> seen;
    } cases[] = {
        {"label alignment", [&] { label.setAlign(Align::Right); },
         [&] { return bool(qlabel->alignment() & Qt::AlignRight); }},
        {"label vertical centring", [&] { label.setVerticallyCentred(true); },
         [&] { return bool(qlabel->alignment() & Qt::AlignVCenter); }},
        {"label shows & as is", [&] { label.setShowAccelChar(false); },
         [&] { return qlabel->text() == QStringLiteral("&Text"); }},
        {"label sized to its text", [&] { label.setAutoSize(true); },
         [&] { return qlabel->width() == qlabel->sizeHint().width(); }},
        {"label font", [&] { Font f = label.font(); f.bold = true; label.setFont(f); },
         [&] { return qlabel->font().bold(); }},
        {"label hint", [&] { label.setHint("Tips"); }, [&] { return qlabel->toolTip() == QStringLiteral("Tips"); }},
        {"label visibility", [&] { label.setVisible(false); }, [&] { return qlabel->isHidden(); }},
        {"button default", [&] { button.setDefault(true); }, [&] { return qbutton->isDefault(); }},
        {"button enabled", [&] { button.setEnabled(false); }, [&] { return !qbutton->isEnabled(); }},
        {"button bounds", [&] { button.setBounds({20, 50, 90, 30}); },
         [&] { return qbutton->geometry() == QRect(20, 50, 90, 30); }},
        {"control docked", [&] { gauge.setDock(Dock::Bottom); },
         [&] { return bar->geometry().bottom() == bar->parentWidget()->rect().bottom() &&
                      bar->width() == bar->parentWidget()->width(); }},
        {"form font", [&] { form.setFont(Font{"MS Sans Serif", -20}); },
         [&] { return window->font().pixelSize() == 20; }},
        {"form colour", [&] { form.setColour(0x102030); },
         [&] { return window->palette().color(QPalette::Window) == QColor(0x10, 0x20, 0x30); }},
        {"form border", [&] { form.setBorderStyle(BorderStyle::FixedDialog); },
         [&] { return window->windowFlags().testFlag(Qt::Dialog) && window->isVisible(); }},
        {"form caption", [&] { form.setCaption("Ny"); }, [&] { return window->windowTitle() == QStringLiteral("Ny"); }},
    };
    for (const auto& c : cases) {
        // The state must not hold beforehand, or a case would pass without its change having done
        // anything.
        QVERIFY2(!c.seen(), c.what);
        c.change();
        // Checked without a wait or an event round, so an update merely queued for later fails
        // here.
        QVERIFY2(c.seen(), c.what);
    }
}

// After the message loop the process ends there and then, without the
// toolkit's teardown, which can wait on the desktop (a selection handed to a
// clipboard manager, the session bus) long after the window has gone.
void ControlsTest::endAfterTheLoopEndsTheProcess()
{
    // The child inherits a copy of the stdio buffers. Output still pending in them could be
    // written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Expected to end the child with status 0. If it returns, the next line ends the child
        // with 3, which the parent can tell apart and which keeps the child from running on into
        // the test framework.
        Application::endAfterLoop();
        ::_exit(3); // went on to the teardown
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this is checked before the status is read.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

// Supplies main() with a QApplication and runs the private slots in the order of their
// declaration.
QTEST_MAIN(ControlsTest)
#include "qt_controls_test.moc"
