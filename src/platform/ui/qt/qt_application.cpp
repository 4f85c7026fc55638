// Qt 6 Widgets backend: the application.
// Implemented: QApplication start-up with Qt's Swedish translation whatever
// the locale, the application's class and id that its desktop entry names,
// application title (the main window's icon text; window captions stay
// exactly the forms' captions), message loop with
// a quit that is remembered when it comes before the loop runs, throttled
// processing of pending events with a flush of deferred widget updates at
// most once per interval, key preview for forms (each key press once, as the
// system delivers it to the form's window; none while a popup menu is
// open), screen area, immediate process end, an end after the message loop
// that skips the toolkit's teardown unless the program owns the clipboard,
// the clipboard's text.
// Not implemented: a key preview of key events sent straight to a widget
// (only the window's own are seen); keys other than letters, digits, F1 to
// F24 and the usual editing and arrow keys reach a form as no key.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/front/backend.h"
#include "platform/front/form.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/qt_internal.h"

namespace platform::qt {
namespace {

// Throttled calls process pending events at most this often; more is
// invisible to a person and would make a scan that calls in per block crawl.
constexpr auto kProcessInterval = std::chrono::milliseconds(15);

int g_argc = 1;
char g_arg0[] = "klippvy";
char* g_argv[] = {g_arg0, nullptr};

QString g_title;
bool g_inExec = false;
bool g_quitPending = false;
// processMessages comes once per block of a scan, so its clock is read
// hundreds of thousands of times a second: the coarse clock (a few
// milliseconds' resolution, no hardware counter read) is ample for the
// interval and costs a third of the precise one.
std::chrono::nanoseconds throttleClock()
{
#ifdef CLOCK_MONOTONIC_COARSE
    timespec ts{};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0)
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
#endif
    return std::chrono::steady_clock::now().time_since_epoch();
}
std::chrono::nanoseconds g_lastProcessed{};

// Deferred widget updates reach Qt at most once per interval: the call
// between two files of a batch comes thousands of times a second for small
// files, and each flush makes Qt paint what changed. A flush that is not due
// yet waits on the timer, so the last changes are shown when the work ends.
std::vector<DeferredPeer*> g_dirty;
std::chrono::nanoseconds g_lastFlushed{};
QPointer<QTimer> g_flushTimer;

bool flushDue()
{
    return throttleClock() - g_lastFlushed >= kProcessInterval;
}

void scheduleFlush()
{
    if (!qApp)
        return;
    if (!g_flushTimer) {
        g_flushTimer = new QTimer(qApp);
        g_flushTimer->setSingleShot(true);
        QObject::connect(g_flushTimer, &QTimer::timeout, [] { flushPending(); });
    }
    if (g_flushTimer->isActive())
        return;
    const auto wait = kProcessInterval - (throttleClock() - g_lastFlushed);
    g_flushTimer->start(std::max<std::chrono::milliseconds>(
        std::chrono::ceil<std::chrono::milliseconds>(wait), std::chrono::milliseconds(0)));
}

int virtualKey(const QKeyEvent& e)
{
    const int k = e.key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // Qt's codes for letters and digits are the virtual keys
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 0x70 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Escape: return keys::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return keys::Enter;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

// Key preview: a form sees each key press before the focused control, and
// the control still gets it. A key press from the system comes to the
// form's window (its QWindow) once, before Qt hands it to the focused widget
// and, while that ignores it, to the widget's parents: previewed there, it
// is seen once however far it travels and however Qt allocates the event.
// While a popup menu is open the keys are the popup's.
class KeyPreviewFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || object->isWidgetType() || QApplication::activePopupWidget())
            return false;
        auto* window = qobject_cast<QWindow*>(object);
        if (!window)
            return false;
        if (Form* form = formOfWindow(window))
            if (const int key = virtualKey(*static_cast<QKeyEvent*>(event)))
                form->userKeyDown(key);
        return false;
    }
};

// Qt's own texts (standard buttons, the file dialog) in Swedish, as the
// program's own are, whatever the user's locale. Debian ships them as qt_sv,
// a catalogue from before Qt took the standard buttons' texts from its
// platform theme: a text it lacks under that context is looked up under the
// button box's, where the catalogue has it.
class SwedishTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && context && qstrcmp(context, "QPlatformTheme") == 0)
            text = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        return text;
    }
};

void loadTranslations()
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    for (const char* name : {"qtbase", "qt"}) {
        auto* t = new SwedishTranslator(qApp);
        if (t->load(swedish, QString::fromLatin1(name), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(t);
            return;
        }
        delete t;
    }
}

// The application object this backend made goes with the last form once
// the message loop has ended (main's forms going out of scope): later, in
// the exit handlers, Qt's own statics are already gone.
bool g_ownApplication = false;
bool g_loopEnded = false;
int g_forms = 0;

void createApplication(int& argc, char** argv)
{
    new QApplication(argc, argv);
    g_ownApplication = true;
}

} // namespace

void ensureApplication()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    if (!QApplication::instance())
        createApplication(g_argc, g_argv);
    // Closing a window is the front's decision (Form::userClose).
    QApplication::setQuitOnLastWindowClosed(false);
    // The names docks and compositors group the windows by: the window
    // class on X (StartupWMClass of the desktop entry) and the application
    // id on Wayland (the desktop entry's name). They stay the same while a
    // batch shows its count in the title.
    QCoreApplication::setApplicationName(QStringLiteral("Klippvy"));
    QGuiApplication::setDesktopFileName(QStringLiteral("se.klippvy.Klippvy"));
    qApp->installEventFilter(new KeyPreviewFilter(qApp));
    loadTranslations();
    // The forms are laid out for this face's narrow metrics; without it a
    // wide default face would make texts run into their neighbours.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
}

void formAttached()
{
    ++g_forms;
}

void formDetached()
{
    if (--g_forms == 0 && g_loopEnded && g_ownApplication) {
        g_ownApplication = false;
        delete qApp;
    }
}

const QString& applicationTitle()
{
    return g_title;
}

DeferredPeer::~DeferredPeer()
{
    if (pending_)
        g_dirty.erase(std::remove(g_dirty.begin(), g_dirty.end(), this), g_dirty.end());
}

void DeferredPeer::markDirty()
{
    if (pending_)
        return;
    pending_ = true;
    g_dirty.push_back(this);
    scheduleFlush();
}

void flushPending()
{
    if (g_flushTimer)
        g_flushTimer->stop();
    g_lastFlushed = throttleClock();
    // A flush may mark further peers; take the list first.
    std::vector<DeferredPeer*> dirty;
    dirty.swap(g_dirty);
    for (DeferredPeer* p : dirty) {
        p->pending_ = false;
        p->flush();
    }
}

} // namespace platform::qt

namespace platform::backend {

using namespace platform::qt;

void initialize(int& argc, char** argv)
{
    if (!QApplication::instance())
        createApplication(argc, argv); // keeps argc and argv: main's own
    ensureApplication();
}

void titleChanged(const std::string& title)
{
    // Not the display name: Qt would append that to every window caption.
    g_title = toQt(title);
    if (Form* main = mainForm())
        if (QWidget* w = qt::widget(*main))
            w->setWindowIconText(g_title);
}

void runMessageLoop(Form&)
{
    ensureApplication();
    if (g_quitPending) {
        g_quitPending = false;
    } else {
        g_inExec = true;
        QApplication::exec();
        g_inExec = false;
    }
    g_loopEnded = true;
}

void processMessages(bool throttled)
{
    if (throttled && throttleClock() - g_lastProcessed < kProcessInterval)
        return;
    // A throttled call comes at most once per interval and always shows the
    // scan's progress; the call after each file handles what waits, but
    // leaves a flush that is not due to the timer.
    if (throttled || flushDue())
        flushPending();
    QCoreApplication::processEvents();
    g_lastProcessed = throttleClock();
}

void quit()
{
    // Inside exec (also from a handler nested in it) the loop ends once
    // control returns to it; before exec the next loop ends at once.
    if (g_inExec)
        QCoreApplication::quit();
    else
        g_quitPending = true;
}

Rect screenArea()
{
    ensureApplication();
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        return Rect{r.x(), r.y(), r.width(), r.height()};
    }
    return Rect{0, 0, 1024, 768};
}

void terminateProcess()
{
    std::_Exit(0);
}

void endAfterLoop()
{
    // Rows copied with Ctrl+C go to a clipboard manager as the toolkit
    // closes its display connection; anything else the toolkit would hand
    // over or wait for at its end (a text selection, the session bus, its
    // threads) is not worth keeping a closed window's process for.
    if (qApp && QGuiApplication::clipboard()->ownsClipboard())
        return;
    std::fflush(nullptr);
    std::_Exit(0);
}

void setClipboardText(const std::string& text)
{
    ensureApplication();
    QGuiApplication::clipboard()->setText(toQt(text));
}

} // namespace platform::backend
