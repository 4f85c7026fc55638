// The Qt backend's modal dialogs, answered while they run: the open-file
// dialog's filters and results, and message boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/front/application.h"
#include "platform/front/file_dialog.h"
#include "platform/ui/qt/qt_places.h"
#include "open_dialog_driver.h"
#include "../unit/test_support.h"

using namespace platform;

namespace {

// Runs `answer` on the modal dialog as soon as it is up.
template <typename Dialog>
void whenShown(std::function<void(Dialog&)> answer)
{
    // The dialogs block in their own event loop, so the answer has to be queued before the dialog
    // is opened; the timer then fires inside that loop. The function object is copied because this
    // call returns long before it is used. What it captures by reference must live until the
    // dialog has closed.
    QTimer::singleShot(0, [answer] {
        Dialog* d = nullptr;
        (void)QTest::qWaitFor([&] { return (d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) != nullptr; });
        // The wait ran out without a modal dialog of this type, so there is nothing to answer.
        if (!d)
            return;
        // A failed QVERIFY or QCOMPARE inside the answer leaves only that lambda. Control comes
        // back here, and closing the dialog lets the blocked test go on to its own checks instead
        // of hanging.
        answer(*d);
        if (d->isVisible()) // a failed check left it open
            d->reject();
    });
}

// Creates a file of one byte. The executable flag adds the owner's permission, which the program
// filter looks at for names without an extension.
void writeFile(const QString& path, bool executable)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

} // namespace

// The tests work on real folders, since the dialog lists the file system. The folder in dir_ is
// filled once and then only read; tests that need other files create a temporary folder of their
// own.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void openDialogFilters_data();
    void openDialogFilters();
    void openDialogReturnsFullPaths();
    void openDialogPicksEveryName();
    void openDialogTakesTenThousandNamesWhole();
    void openDialogExpandsTheHomeFolder();
    void openDialogOffersPlacesToStartFrom();
    void placesAsTheSystemDescribesThem();
    void openDialogRefusesTypedNamesThatAreNoFile();
    void messageBoxes();
    void openDialogSpeaksSwedish();

private:
    // Lives as long as the test object and removes the folder with its contents when destroyed.
    QTemporaryDir dir_;
};

void DialogsTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    // A folder named like a film: it must be listed under any filter, as folders are for moving
    // about, but must not be accepted as a file.
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sub.avi")));
    // The mixed letter case shows that patterns ignore case, and "data" has no dot, which a
    // literal reading of "*.*" would miss.
    for (const char* name : {"X.AVI", "a.avi", "clip.Mpeg", "notes.txt", "data", "app.exe", "App.PART"})
        writeFile(dir_.filePath(QString::fromUtf8(name)), false);
    writeFile(dir_.filePath(QStringLiteral("tool")), true);
    // Executable but with an extension, so the program filter must leave it out while it takes
    // "tool".
    writeFile(dir_.filePath(QStringLiteral("run.sh")), true);
}

// Each row gives a filter string, the index of the filter to choose and the names then listed. The
// expected names are in the order of a case-sensitive sort, so "X.AVI" comes before "a.avi".
void DialogsTest::openDialogFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("expected");
    // Names and patterns alternate between the bars, and one entry may hold several patterns
    // separated by semicolons.
    const QString films = QStringLiteral("Film-fil(er)|*.avi; *.mpg; *.mpeg|Avi-fil(er)|*.avi|Alla filer|*.*");
    const QString programs = QStringLiteral("Program|*.exe|*.part|Alla filer|*.*");
    QTest::newRow("films, any letter case") << films << 0
                                            << QStringList{"X.AVI", "a.avi", "clip.Mpeg", "sub.avi"};
    QTest::newRow("second filter") << films << 1 << QStringList{"X.AVI", "a.avi", "sub.avi"};
    QTest::newRow("all files, also without a dot")
        << films << 2
        << QStringList{"App.PART", "X.AVI", "a.avi", "app.exe", "clip.Mpeg", "data", "notes.txt", "run.sh",
                       "sub.avi", "tool"};
    // Executables without an extension count as programs; the nameless
    // "*.part" is passed over.
    QTest::newRow("programs") << programs << 0 << QStringList{"app.exe", "sub.avi", "tool"};
}

// Reads the dialog's contents while it runs, cancels it, and does the comparing afterwards, when a
// failure can end the test itself.
void DialogsTest::openDialogFilters()
{
    QFETCH(QString, filter);
    QFETCH(int, chosen);
    QFETCH(QStringList, expected);
    OpenFileDialog dialog;
    dialog.setFilter(filter.toStdString());
    dialog.setTitle("Välj filer");
    QStringList seen;
    QStringList filterNames;
    QString title;
    whenShown<QDialog>([&](QDialog& d) {
        title = d.windowTitle();
        opendialog::openFolder(d, dir_.path());
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // A missing combo box leaves the name list empty, which the later comparison of sizes
        // reports, instead of a crash here.
        for (int i = 0; combo && i < combo->count(); ++i)
            filterNames << combo->itemText(i);
        // One press of Down moves one filter on: for index 2 the selection goes from the first
        // over the second to "Alla filer".
        for (int i = 0; combo && i < chosen; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        (void)QTest::qWaitFor([&] { return opendialog::listed(d) == expected; });
        // Read again whether or not the wait succeeded, so that a failure shows the names really
        // listed.
        seen = opendialog::listed(d);
        d.reject();
    });
    QVERIFY(!dialog.execute());
    QCOMPARE(seen, expected);
    QCOMPARE(title, QStringLiteral("Välj filer"));
    // Compared with the front's own parser, so a pattern that the parser passes over must not
    // appear in the combo box either.
    QCOMPARE(filterNames.size(), static_cast<qsizetype>(parseFilter(filter.toStdString()).size()));
    QCOMPARE(filterNames.first(), QString::fromStdString(parseFilter(filter.toStdString()).front().name));
    // A cancelled dialog hands back no files.
    QVERIFY(dialog.files().empty());
}

void DialogsTest::openDialogReturnsFullPaths()
{
    OpenFileDialog dialog;
    dialog.setFilter("Avi-fil(er)|*.avi");
    // Both rounds use the same dialog object, so the second also shows that the selection mode
    // follows the setting and that the earlier result of two files is replaced, not added to.
    for (const bool multi : {true, false}) {
        dialog.setMultiSelect(multi);
        whenShown<QDialog>([&](QDialog& d) {
            QCOMPARE(opendialog::list(d)->selectionMode(),
                     multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
            opendialog::openFolder(d, dir_.path());
            (void)QTest::qWaitFor([&] { return opendialog::listed(d).contains(QStringLiteral("X.AVI")); });
            // Typed as the user would, in the name field that has the focus.
            auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // In a multiple choice each name stands in quotes with a space between them; a single
            // choice is typed bare.
            QTest::keyClicks(name, multi ? QStringLiteral("\"X.AVI\" \"a.avi\"") : QStringLiteral("X.AVI"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QVERIFY(dialog.execute());
        // The dialog returns names as file system bytes, so the expected path goes through
        // encodeName() as well.
        std::vector<std::string> expected{QFile::encodeName(dir_.filePath(QStringLiteral("X.AVI"))).toStdString()};
        if (multi)
            expected.push_back(QFile::encodeName(dir_.filePath(QStringLiteral("a.avi"))).toStdString());
        auto files = dialog.files();
        // The order of the choice is not what is tested here. By bytes, "X" (0x58) sorts before
        // "a" (0x61), which is the order in which the expected names were added.
        std::sort(files.begin(), files.end());
        QCOMPARE(files, expected);
    }
}

// Names Qt's own dialog could not list or choose: bytes that are not UTF-8,
// and a double quote inside a multiple choice. They are chosen in the list.
void DialogsTest::openDialogPicksEveryName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    // The byte E9 followed by a dot is not valid UTF-8, so this name has no faithful form as a
    // QString.
    const std::vector<std::string> names = {"film\xE9.avi", "say \"hi\".avi", "plain.avi"};
    for (const std::string& n : names)
        std::ofstream(folder + "/" + n) << "x";
    // QTemporaryDir cannot name a file whose name is not UTF-8, so it would
    // leave the folder behind; the files go by their bytes.
    struct RemoveFiles {
        // References suffice, as both objects are declared earlier and outlive this one. It is
        // also declared after the temporary folder, so its destructor empties the folder before
        // QTemporaryDir removes it.
        const std::string& folder;
        const std::vector<std::string>& names;
        ~RemoveFiles()
        {
            for (const std::string& n : names)
                std::remove((folder + "/" + n).c_str());
        }
    } removeFiles{folder, names};
    OpenFileDialog dialog;
    dialog.setFilter("Film-fil(er)|*.avi|Alla filer|*.*");
    dialog.setMultiSelect(true);
    int listedCount = 0;
    whenShown<QDialog>([&](QDialog& d) {
        opendialog::openFolder(d, dir.path());
        QListView* view = opendialog::list(d);
        // Counted directly after the folder was opened, so the list has to be filled by the time
        // the key press returns.
        listedCount = view->model()->rowCount();
        // Chosen by selection, because typing cannot express the name with the odd byte.
        view->selectAll();
        QTest::keyClick(opendialog::nameField(d), Qt::Key_Return);
    });
    QVERIFY(dialog.execute());
    QCOMPARE(listedCount, 3);
    std::vector<std::string> expected;
    for (const std::string& n : names)
        expected.push_back(folder + "/" + n);
    // Both sides are sorted, so only the set of names counts and not the order in which the dialog
    // lists them.
    std::sort(expected.begin(), expected.end());
    auto files = dialog.files();
    std::sort(files.begin(), files.end());
    QCOMPARE(files, expected);

    // A typed name that holds a double quote is one name.
    dialog.setMultiSelect(false);
    whenShown<QDialog>([&](QDialog& d) {
        opendialog::openFolder(d, dir.path());
        // In a single choice quotes do not separate names, so the text has to be taken as it
        // stands.
        opendialog::nameField(d)->setText(QStringLiteral("say \"hi\".avi"));
        QTest::keyClick(opendialog::nameField(d), Qt::Key_Return);
    });
    QVERIFY(dialog.execute());
    QCOMPARE(dialog.files(), std::vector<std::string>{folder + "/say \"hi\".avi"});
}

// Ten thousand chosen films (far past the name field's usual 32,767
// characters) all arrive, each whole, in the list's order.
void DialogsTest::openDialogTakesTenThousandNamesWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    std::vector<std::string> expected;
    for (int i = 0; i < 10000; ++i) {
        char name[64];
        // Five digits with leading zeros make the order of creation the alphabetical order too, so
        // the expected list needs no sorting. Each name has 29 characters, which gives 290,000 for
        // all of them even without quotes and spaces.
        std::snprintf(name, sizeof name, "Semesterfilm nummer %05d.mpg", i);
        // The temporary stream creates an empty file and closes it at once, so no more than one is
        // open at a time.
        std::ofstream(folder + "/" + name);
        expected.push_back(folder + "/" + name);
    }
    OpenFileDialog dialog;
    dialog.setFilter("Film-fil(er)|*.mpg");
    dialog.setMultiSelect(true);
    qsizetype shown = 0;
    whenShown<QDialog>([&](QDialog& d) {
        opendialog::openFolder(d, dir.path());
        opendialog::list(d)->selectAll();
        // Read before Return, while the field still holds the names of the whole selection.
        shown = opendialog::nameField(d)->text().size();
        QTest::keyClick(opendialog::nameField(d), Qt::Key_Return);
    });
    QVERIFY(dialog.execute());
    // Proves that the field really went past QLineEdit's usual limit; otherwise the comparison
    // below would not test it.
    QVERIFY(shown > 32767);
    // The number comes first, since a wrong count says more than the first difference between two
    // long lists.
    QCOMPARE(dialog.files().size(), expected.size());
    QCOMPARE(dialog.files(), expected);
}

// "~" and "~/Filmer" name the home folder, in the name field and in the
// folder field, as in every file dialog of the desktop.
void DialogsTest::openDialogExpandsTheHomeFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const std::string root = QFile::encodeName(home.path()).toStdString();
    std::filesystem::create_directory(root + "/Filmer");
    std::ofstream(root + "/Filmer/Sommar.mpg") << "x";
    std::ofstream(root + "/Vinter.mpg") << "x";
    // Set before the dialog is used, so that "~" leads to the temporary folder and not to the home
    // of whoever runs the tests.
    testsupport::ScopedEnv setHome("HOME", root);
    OpenFileDialog dialog;
    dialog.setFilter("Alla filer|*.*");
    dialog.setMultiSelect(true);
    // The second case names two files in different folders. The result is compared unsorted, so
    // the order of typing must be kept: Vinter before Sommar.
    const struct {
        QString typed;
        std::vector<std::string> expected;
    } cases[] = {
        {QStringLiteral("~/Filmer/Sommar.mpg"), {root + "/Filmer/Sommar.mpg"}},
        {QStringLiteral("\"~/Vinter.mpg\" \"~/Filmer/Sommar.mpg\""), {root + "/Vinter.mpg", root + "/Filmer/Sommar.mpg"}},
    };
    for (const auto& c : cases) {
        whenShown<QDialog>([&](QDialog& d) {
            // No folder is opened first, so the home folder has to be found whatever folder the
            // dialog starts in.
            opendialog::nameField(d)->setText(c.typed);
            QTest::keyClick(opendialog::nameField(d), Qt::Key_Return);
        });
        QVERIFY(dialog.execute());
        QCOMPARE(dialog.files(), c.expected);
    }
    // "~/Filmer" in the folder field opens the folder; "~" alone is home.
    for (const auto& [typed, listed] : {std::pair{QStringLiteral("~/Filmer"), QStringList{"Sommar.mpg"}},
                                         std::pair{QStringLiteral("~"), QStringList{"Filmer", "Vinter.mpg"}}}) {
        QStringList seen;
        // The name is copied through an initialiser because C++17 does not let a lambda capture a
        // structured binding directly.
        whenShown<QDialog>([&, typed = typed](QDialog& d) {
            opendialog::openFolder(d, typed);
            seen = opendialog::listed(d);
            d.reject();
        });
        QVERIFY(!dialog.execute());
        QCOMPARE(seen, listed);
    }
    // A user that does not exist leaves the name as it is.
    QCOMPARE(qt::expandHome("~ingen-sadan-anvandare/x"), std::string("~ingen-sadan-anvandare/x"));
}

// The places: home, the films folder the desktop names, and the folder
// last used (remembered by the program); a click opens one.
void DialogsTest::openDialogOffersPlacesToStartFrom()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const std::string root = QFile::encodeName(home.path()).toStdString();
    for (const char* folder : {"/Filmer", "/.config", "/Senast"})
        std::filesystem::create_directory(root + folder);
    std::ofstream(root + "/Filmer/Sommar.mpg") << "x";
    // The file holds the text $HOME as it stands, so the reader has to replace it, and has to skip
    // the comment line before the key.
    std::ofstream(root + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_VIDEOS_DIR=\"$HOME/Filmer\"\n";
    testsupport::ScopedEnv setHome("HOME", root);
    // This variable decides where the settings are looked for. If it were left as the environment
    // has it, the user's real films folder could turn up.
    testsupport::ScopedEnv setConfig("XDG_CONFIG_HOME", root + "/.config");
    OpenFileDialog dialog;
    dialog.setFilter("Alla filer|*.*");
    dialog.setFolder(root + "/Senast");
    QStringList labels;
    QString opened;
    QStringList listed;
    whenShown<QDialog>([&](QDialog& d) {
        auto* places = d.findChild<QListWidget*>(QStringLiteral("places"));
        QVERIFY(places);
        for (int i = 0; i < places->count(); ++i)
            labels << places->item(i)->text();
        // Read before any click, so it shows the folder the dialog started in.
        opened = d.findChild<QLineEdit*>(QStringLiteral("folderEdit"))->text();
        // An exact match for one entry: the films folder must be offered once, not twice under the
        // same name.
        const auto films = places->findItems(QStringLiteral("Filmer"), Qt::MatchExactly);
        QCOMPARE(films.size(), 1);
        // Item views take mouse events on their viewport, and the rectangle of the item is given
        // in the viewport's coordinates.
        QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualItemRect(films.front()).center());
        listed = opendialog::listed(d);
        // A name without a folder counts from the folder now open, so this works only if the click
        // on the place has really changed it.
        opendialog::nameField(d)->setText(QStringLiteral("Sommar.mpg"));
        QTest::keyClick(opendialog::nameField(d), Qt::Key_Return);
    });
    QVERIFY(dialog.execute());
    // value() gives an empty string for an index past the end, so a list that is too short fails
    // the comparison instead of crashing. The entries between the second and the last are not
    // checked.
    QCOMPARE(labels.value(0), QStringLiteral("Hem"));
    QCOMPARE(labels.value(1), QStringLiteral("Filmer"));
    QCOMPARE(labels.last(), QStringLiteral("Senast använda: Senast"));
    QCOMPARE(opened, home.path() + QStringLiteral("/Senast"));
    QCOMPARE(listed, QStringList{"Sommar.mpg"});
    // The folder of the choice is handed back, for the next start.
    QCOMPARE(dialog.folder(), root + "/Filmer");
}

void DialogsTest::placesAsTheSystemDescribesThem()
{
    // The films folder of user-dirs.dirs: relative to home or absolute,
    // quoted, the last line for the key winning; other keys and lines not.
    const struct {
        const char* text;
        const char* expected;
    } folders[] = {
        {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", "/home/anna/Videos"},
        {"XDG_VIDEOS_DIR=\"/srv/film\"\r\n", "/srv/film"},
        {"XDG_MUSIC_DIR=\"$HOME/Musik\"\n#XDG_VIDEOS_DIR=\"$HOME/x\"\n", ""},
        {"XDG_VIDEOS_DIR=\"$HOME/Mina\\ filmer\"\n", "/home/anna/Mina filmer"},
        {"XDG_VIDEOS_DIR=$HOME/Videos\n", ""},
        {"XDG_VIDEOS_DIR=\"$HOMEX/y\"\n", ""},
        {"XDG_VIDEOS_DIR=\"$HOME/a\"\nXDG_VIDEOS_DIR=\"$HOME/b\"\n", "/home/anna/b"},
    };
    for (const auto& f : folders)
        QCOMPARE(qt::videosFolderIn(f.text, "/home/anna"), std::string(f.expected));

    // Mounted media, with the kernel's escapes for a space.
    const std::string mounts = "proc /proc proc rw 0 0\n"
                               "/dev/sdb1 /media/anna/USB\\040minne vfat rw 0 0\n"
                               "/dev/sr0 /run/media/anna/DVD iso9660 ro 0 0\n"
                               "/dev/sdc1 /mnt/arkiv ext4 rw 0 0\n"
                               "tmpfs /media tmpfs rw 0 0\n"
                               "/dev/sda2 /home ext4 rw 0 0\n";
    // The kernel writes a space in a mount point as \040, octal for 32. Taken are the folders
    // below /media, /run/media and /mnt, in the order of the table; /media itself, /home and /proc
    // are passed over.
    QCOMPARE(qt::mediaIn(mounts), (std::vector<std::string>{"/media/anna/USB minne", "/run/media/anna/DVD", "/mnt/arkiv"}));
}

// Of several typed names, one that does not exist (or is a folder) is not
// dropped without a word: a message names it and the dialog stays open.
void DialogsTest::openDialogRefusesTypedNamesThatAreNoFile()
{
    // Each pair holds one good name and one bad: the first bad name does not exist, the second is
    // the folder that looks like a film. The message gives the name on its first line and the
    // reason on the second.
    const struct {
        const char* typed;
        const char* named;
    } cases[] = {
        {"\"X.AVI\" \"saknas.avi\"", "saknas.avi\nFilen finns inte. Kontrollera filnamnet."},
        {"\"a.avi\" \"sub.avi\"", "sub.avi\nDetta är ingen fil som kan öppnas."},
    };
    for (const auto& c : cases) {
        OpenFileDialog dialog;
        dialog.setFilter("Alla filer|*.*");
        dialog.setTitle("Välj filer");
        dialog.setMultiSelect(true);
        QString message;
        QString caption;
        bool stillOpen = false;
        whenShown<QDialog>([&](QDialog& d) {
            opendialog::openFolder(d, dir_.path());
            opendialog::nameField(d)->setText(QString::fromUtf8(c.typed));
            // Queued before Return is pressed, since the message box blocks inside that key press
            // until it is answered. Asking for a QMessageBox passes over the file dialog, which is
            // modal as well.
            whenShown<QMessageBox>([&](QMessageBox& box) {
                message = box.text();
                caption = box.windowTitle();
                box.accept();
            });
            QTest::keyClick(opendialog::nameField(d), Qt::Key_Return);
            // The key press returns once the box has closed, so this tells whether the file dialog
            // outlived the refusal.
            stillOpen = d.isVisible();
            d.reject();
        });
        // False although the first name was good: the dialog was cancelled, and a partly valid
        // choice does not count as one.
        QVERIFY(!dialog.execute());
        QCOMPARE(message, QString::fromUtf8(c.named));
        QCOMPARE(caption, QStringLiteral("Välj filer"));
        QVERIFY(stillOpen);
    }
}

// Each case opens a box, reads it while it is up, answers it with a button or Escape, and compares
// the result with the texts, icon and buttons seen.
void DialogsTest::messageBoxes()
{
    // Qt's own texts come in Swedish whatever the locale (the tests run
    // under C.UTF-8), and the icon fits what the box tells.
    const struct {
        const char* caption;
        MessageButtons buttons;
        // Escape has to give No where there is a choice, so that leaving a question never agrees
        // to it, and Ok where that is the only button.
        QMessageBox::StandardButton press; // NoButton: Escape
        MessageResult expected;
        QMessageBox::Icon icon;
        QStringList texts; // the buttons' texts, sorted
    } cases[] = {
        {"Information", MessageButtons::YesNo, QMessageBox::Yes, MessageResult::Yes, QMessageBox::Question,
         {"&Ja", "&Nej"}},
        {"Information", MessageButtons::YesNo, QMessageBox::No, MessageResult::No, QMessageBox::Question,
         {"&Ja", "&Nej"}},
        {"Information", MessageButtons::YesNo, QMessageBox::NoButton, MessageResult::No, QMessageBox::Question,
         {"&Ja", "&Nej"}},
        {"Om Klippvy...", MessageButtons::Ok, QMessageBox::Ok, MessageResult::Ok, QMessageBox::Information, {"OK"}},
        {"Fel!", MessageButtons::Ok, QMessageBox::Ok, MessageResult::Ok, QMessageBox::Critical, {"OK"}},
        {"Formatfel", MessageButtons::Ok, QMessageBox::NoButton, MessageResult::Ok, QMessageBox::Warning, {"OK"}},
    };
    for (const auto& c : cases) {
        QString text;
        QString caption;
        QList<QMessageBox::StandardButton> buttons;
        QStringList texts;
        // Starts without an icon, so a box that never came up fails the comparison with any of the
        // expected icons.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenShown<QMessageBox>([&](QMessageBox& box) {
            text = box.text();
            caption = box.windowTitle();
            icon = box.icon();
            for (QAbstractButton* b : box.buttons()) {
                // The standard button identifies a button apart from its text, so a wrong
                // translation and a wrong button fail in different comparisons.
                buttons << box.standardButton(b);
                texts << b->text();
            }
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(&box, Qt::Key_Escape);
            else
                box.button(c.press)->click();
        });
        // Blocks until the queued answer has closed the box. The text goes in with a carriage
        // return and line feed, and must be shown with the line feed alone.
        const MessageResult r = Application::messageBox("Första raden\r\nandra raden", c.caption, c.buttons);
        QCOMPARE(r, c.expected);
        QCOMPARE(text, QStringLiteral("Första raden\nandra raden"));
        QCOMPARE(caption, QString::fromUtf8(c.caption));
        QCOMPARE(icon, c.icon);
        // The order of the buttons in a box depends on the desktop style, so texts and buttons are
        // sorted before they are compared.
        texts.sort();
        QCOMPARE(texts, c.texts);
        std::sort(buttons.begin(), buttons.end());
        // Sorted by value, Yes comes before No in Qt's enumeration.
        if (c.buttons == MessageButtons::YesNo)
            QCOMPARE(buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
        else
            QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    }
}

// Looks at the texts of the open dialog that do not come from the caller, then cancels it.
void DialogsTest::openDialogSpeaksSwedish()
{
    OpenFileDialog dialog;
    dialog.setFilter("Alla filer|*.*");
    QStringList texts;
    QString nameLabel;
    whenShown<QDialog>([&](QDialog& d) {
        for (QAbstractButton* b : d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->buttons())
            texts << b->text();
        nameLabel = d.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        d.reject();
    });
    QVERIFY(!dialog.execute());
    texts.sort();
    // The ampersand marks the access key and sorts before letters, so the accept button comes
    // first here whatever its place in the dialog.
    QCOMPARE(texts, (QStringList{"&Öppna", "Avbryt"}));
    QCOMPARE(nameLabel, QStringLiteral("Fil&namn:"));
}

QTEST_MAIN(DialogsTest)
#include "qt_dialogs_test.moc"
