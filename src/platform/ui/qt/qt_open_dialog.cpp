// Qt 6 Widgets backend: the open-file dialog, a dialog of this backend's own
// over the file system's names as bytes.
// Implemented: single or multiple choice, the filters' names in a list and
// their patterns matched without regard to letter case, a programs filter
// that also lists the files the system may run, folders to open (double
// click, Enter, a typed folder, "Upp"), every name the file system holds
// listed and chosen by its bytes (also one that is not UTF-8, or one holding
// a double quote), typed names (one, or several each in double quotes;
// relative ones in the shown folder, "~" for the home folder, in names and
// in the folder field), a typed name that does not exist or is no file
// refused with a message, places to start from (home, the films folder,
// mounted media, the folder last used), the folder asked for or that of the
// last choice to open in, the choice's folder handed back.
// Not implemented: hidden files (names starting with ".") in the list; a
// typed one is taken.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/ascii_case.h"
#include "platform/front/backend.h"
#include "platform/front/file_dialog.h"
#include "platform/ui/qt/qt_internal.h"
#include "platform/ui/qt/qt_places.h"

namespace platform::qt {
namespace {

namespace fs = std::filesystem;

constexpr int kNameRole = Qt::UserRole + 1; // the name's bytes
constexpr int kFolderRole = Qt::UserRole + 2;

std::string g_lastDirectory;

struct Entry {
    std::string name;
    bool folder = false;
};

// What a path names, following links: a folder, a file that can be read as
// one (regular, or a block device), or neither.
enum class Kind { None, Folder, File, Other };

Kind kindOf(const std::string& path, bool* executable = nullptr)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Kind::None;
    if (executable)
        *executable = (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))
        return Kind::File;
    return Kind::Other;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!name.empty() && name.front() == '/')
        return name;
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

bool listedBy(const FileFilter* filter, const std::string& folder, const Entry& e)
{
    if (!filter)
        return true;
    for (const std::string& p : filter->patterns)
        if (matchesPattern(e.name, p))
            return true;
    if (filter->programs && e.name.find('.') == std::string::npos) {
        bool executable = false;
        return kindOf(joinPath(folder, e.name), &executable) == Kind::File && executable;
    }
    return false;
}

// The folders and files of a folder, without "." names; a folder that
// cannot be read lists nothing.
std::vector<Entry> entriesOf(const std::string& folder)
{
    std::vector<Entry> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().native();
        if (name.empty() || name.front() == '.')
            continue;
        const Kind kind = kindOf(joinPath(folder, name));
        if (kind == Kind::Folder || kind == Kind::File)
            out.push_back(Entry{std::move(name), kind == Kind::Folder});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return lessIgnoringAsciiCase(a.name, b.name);
    });
    return out;
}

std::string parentOf(const std::string& folder)
{
    const fs::path p = fs::path(folder).lexically_normal();
    std::string parent = p.has_relative_path() ? p.parent_path().native() : p.native();
    if (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    return parent.empty() ? std::string("/") : parent;
}

std::string startFolder(const std::string& asked)
{
    if (!asked.empty() && kindOf(asked) == Kind::Folder)
        return asked;
    if (!g_lastDirectory.empty() && kindOf(g_lastDirectory) == Kind::Folder)
        return g_lastDirectory;
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? std::string("/") : cwd.native();
}

// The names typed in the name field: several each in double quotes, else
// the whole text as one name (which may then hold a double quote); "~"
// stands for the home folder, as in every file dialog of the desktop.
std::vector<std::string> typedNames(const QString& text, bool multiple)
{
    std::vector<std::string> names;
    const QString trimmed = text.trimmed();
    if (multiple && trimmed.startsWith(QLatin1Char('"'))) {
        const QStringList tokens = trimmed.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < tokens.size(); i += 2)
            if (!tokens[i].isEmpty())
                names.push_back(expandHome(pathFromQt(tokens[i])));
    } else if (!trimmed.isEmpty()) {
        names.push_back(expandHome(pathFromQt(text)));
    }
    return names;
}

class OpenDialog : public QDialog {
public:
    OpenDialog(const OpenFileDialog& front, QWidget* parent) : QDialog(parent), front_(front)
    {
        setWindowTitle(toWindowTitle(front.title()));
        filters_ = parseFilter(front.filter());

        folderEdit_ = new QLineEdit(this);
        folderEdit_->setObjectName(QStringLiteral("folderEdit"));
        auto* up = new QToolButton(this);
        up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
        up->setToolTip(QStringLiteral("Upp en nivå"));
        view_ = new QListView(this);
        view_->setObjectName(QStringLiteral("listView"));
        model_ = new QStandardItemModel(view_);
        view_->setModel(model_);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->setSelectionMode(front.multiSelect() ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
        view_->setUniformItemSizes(true);
        nameEdit_ = new QLineEdit(this);
        nameEdit_->setObjectName(QStringLiteral("fileNameEdit"));
        // Thousands of chosen names are shown whole, past the field's
        // usual 32,767 characters; what the user then types is taken.
        nameEdit_->setMaxLength(std::numeric_limits<int>::max());
        connect(nameEdit_, &QLineEdit::textEdited, this, [this] { selectionShown_ = false; });
        filterBox_ = new QComboBox(this);
        filterBox_->setObjectName(QStringLiteral("fileTypeCombo"));
        for (const FileFilter& f : filters_)
            filterBox_->addItem(toDisplay(f.name));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
        buttons->setObjectName(QStringLiteral("buttonBox"));
        buttons->button(QDialogButtonBox::Open)->setText(QStringLiteral("&Öppna"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));

        auto* grid = new QGridLayout(this);
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("Leta i:"), this));
        top->addWidget(folderEdit_, 1);
        top->addWidget(up);
        grid->addLayout(top, 0, 0, 1, 2);
        // The places to start from, beside the folder's names.
        places_ = new QListWidget(this);
        places_->setObjectName(QStringLiteral("places"));
        for (const Place& place : startPlaces(front.folder())) {
            auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirIcon), toDisplay(place.label), places_);
            item->setData(kNameRole, QByteArray::fromStdString(place.path));
            item->setToolTip(QFile::decodeName(QByteArray::fromStdString(place.path)));
        }
        places_->setMaximumWidth(160);
        connect(places_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
            openFolder(item->data(kNameRole).toByteArray().toStdString());
        });
        connect(places_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            openFolder(item->data(kNameRole).toByteArray().toStdString());
        });
        auto* lists = new QHBoxLayout;
        lists->addWidget(places_);
        lists->addWidget(view_, 1);
        grid->addLayout(lists, 1, 0, 1, 2);
        auto* nameLabel = new QLabel(QStringLiteral("Fil&namn:"), this);
        nameLabel->setObjectName(QStringLiteral("fileNameLabel"));
        nameLabel->setBuddy(nameEdit_);
        grid->addWidget(nameLabel, 2, 0);
        grid->addWidget(nameEdit_, 2, 1);
        auto* typeLabel = new QLabel(QStringLiteral("Fil&typ:"), this);
        typeLabel->setBuddy(filterBox_);
        grid->addWidget(typeLabel, 3, 0);
        grid->addWidget(filterBox_, 3, 1);
        grid->addWidget(buttons, 4, 0, 1, 2);
        resize(680, 400);

        connect(up, &QToolButton::clicked, this, [this] { openFolder(parentOf(folder_)); });
        connect(folderEdit_, &QLineEdit::returnPressed, this, [this] {
            const std::string typed = expandHome(pathFromQt(folderEdit_->text()));
            if (kindOf(typed) == Kind::Folder)
                openFolder(typed);
            else
                folderEdit_->setText(QFile::decodeName(QByteArray::fromStdString(folder_)));
        });
        connect(filterBox_, &QComboBox::currentIndexChanged, this, [this] { fill(); });
        connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showSelection(); });
        connect(view_, &QListView::activated, this, [this](const QModelIndex& index) {
            if (index.data(kFolderRole).toBool())
                openFolder(joinPath(folder_, index.data(kNameRole).toByteArray().toStdString()));
            else
                choose();
        });
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { choose(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        openFolder(startFolder(front.folder()));
        nameEdit_->setFocus();
    }

    const std::vector<std::string>& chosen() const { return chosen_; }
    const std::string& folder() const { return folder_; }
    void openFolder(const std::string& folder)
    {
        folder_ = folder;
        folderEdit_->setText(QFile::decodeName(QByteArray::fromStdString(folder_)));
        fill();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter chooses what the name field says, wherever the focus is
        // (the list's own Enter opens a folder or chooses its file).
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !folderEdit_->hasFocus()) {
            choose();
            return;
        }
        QDialog::keyPressEvent(e);
    }

private:
    const FileFilter* currentFilter() const
    {
        const int i = filterBox_->currentIndex();
        return i >= 0 && i < static_cast<int>(filters_.size()) ? &filters_[static_cast<std::size_t>(i)] : nullptr;
    }

    void fill()
    {
        model_->clear();
        const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
        const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
        for (const Entry& e : entriesOf(folder_)) {
            if (!e.folder && !listedBy(currentFilter(), folder_, e))
                continue;
            auto* item = new QStandardItem(e.folder ? folderIcon : fileIcon, toDisplay(e.name));
            item->setData(QByteArray::fromStdString(e.name), kNameRole);
            item->setData(e.folder, kFolderRole);
            model_->appendRow(item);
        }
    }

    // The chosen files of the list, by their bytes.
    std::vector<std::string> selectedFiles() const
    {
        std::vector<std::string> names;
        QModelIndexList rows = view_->selectionModel()->selectedIndexes();
        std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        for (const QModelIndex& i : rows)
            if (!i.data(kFolderRole).toBool())
                names.push_back(i.data(kNameRole).toByteArray().toStdString());
        return names;
    }

    void showSelection()
    {
        selection_ = selectedFiles();
        QStringList shown;
        for (const std::string& n : selection_)
            shown << toDisplay(n);
        if (shown.size() == 1)
            shownSelection_ = shown.front();
        else if (shown.size() > 1)
            shownSelection_ = QLatin1Char('"') + shown.join(QStringLiteral("\" \"")) + QLatin1Char('"');
        else
            return;
        nameEdit_->setText(shownSelection_);
        selectionShown_ = true;
    }

    void choose()
    {
        // What the list selection put in the name field is taken by its
        // bytes, however many names; anything else was typed.
        std::vector<std::string> names = !selection_.empty() && selectionShown_
                                              ? selection_
                                              : typedNames(nameEdit_->text(), front_.multiSelect());
        if (names.empty())
            return;
        if (names.size() == 1 && kindOf(joinPath(folder_, names.front())) == Kind::Folder) {
            openFolder(joinPath(folder_, names.front()));
            nameEdit_->clear();
            return;
        }
        if (!front_.multiSelect() && names.size() > 1)
            names.resize(1);
        std::vector<std::string> paths;
        for (const std::string& n : names) {
            const std::string path = joinPath(folder_, n);
            const Kind kind = kindOf(path);
            if (kind != Kind::File) {
                backend::messageBox(n + (kind == Kind::None ? "\r\nFilen finns inte. Kontrollera filnamnet."
                                                            : "\r\nDetta är ingen fil som kan öppnas."),
                                    front_.title(), MessageButtons::Ok, MessageKind::Warning);
                return;
            }
            paths.push_back(path);
        }
        chosen_ = std::move(paths);
        accept();
    }

    const OpenFileDialog& front_;
    std::vector<FileFilter> filters_;
    std::string folder_;
    QLineEdit* folderEdit_ = nullptr;
    QListView* view_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* filterBox_ = nullptr;
    QListWidget* places_ = nullptr;
    std::vector<std::string> selection_;
    QString shownSelection_;
    bool selectionShown_ = false; // the name field shows the list's selection, unedited
    std::vector<std::string> chosen_;
};

} // namespace
} // namespace platform::qt

namespace platform::backend {

using namespace platform::qt;

bool runOpenDialog(OpenFileDialog& dialog)
{
    ensureApplication();
    flushPending();
    OpenDialog d(dialog, dialogParent());
    if (d.exec() != QDialog::Accepted)
        return false;
    g_lastDirectory = d.folder();
    dialog.setFolder(d.folder());
    dialog.setFiles(d.chosen());
    return !dialog.files().empty();
}

} // namespace platform::backend
